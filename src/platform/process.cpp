#include "platform/process.h"

#include "platform/fspath.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(args.size()));
    // Arguments are paths or switches: they take the path encoding too.
    for (const std::string& a : args)
        list.append(detail::ToQPath(a));
    return QProcess::startDetached(detail::ToQPath(program), list,
                                   workDir.empty() ? QString() : detail::ToQPath(workDir));
}

}  // namespace platform
