#pragma once
// The importers and the language file read files by name: each input goes
// to a scratch file of this process first.

#include <unistd.h>

#include <cstdlib>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "sysdesc/dynsys.h"

inline std::string ScratchDir()
{
    static const std::string dir = [] {
        std::string d = "/tmp/dovev-fuzz-" + std::to_string(::getpid());
        std::string cmd = "mkdir -p '" + d + "'";
        if (std::system(cmd.c_str()) != 0)
            std::abort();
        return d;
    }();
    return dir;
}

inline std::string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Imports the input with `importer` and reads back what it wrote.
template <typename Importer>
void FuzzImport(Importer importer, const std::string& sourceName, const std::uint8_t* data,
                std::size_t size)
{
    const std::string source = WriteScratch(sourceName, data, size);
    const std::string target = ScratchDir() + "/out.EQN";
    std::remove(target.c_str());
    if (importer(source, target, "fuzz") == 0) {
        dovev::TDynSys sys;
        std::uint8_t read = 0;
        dovev::ReadEqnFile(target, sys, read);
        if (read != dovev::rcOk && read != dovev::rcCheckFailed && read != dovev::rcBadCount)
            std::abort();
    }
    std::remove(target.c_str());
}
