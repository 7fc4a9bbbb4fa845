#pragma once
// The importers and the language file read files by name: each input goes
// to a scratch file of this process first.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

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
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
}
