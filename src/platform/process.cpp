#include "platform/process.h"

#include <QProcess>
#include <QStringList>
#include <memory>

#include "platform/fspath.h"

namespace dovev::platform {

namespace {

QStringList ArgumentList(const std::vector<std::string>& args)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(args.size()));
    // Arguments are paths or switches: they take the path encoding too.
    for (const std::string& a : args)
        list.append(detail::ToQPath(a));
    return list;
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir)
{
    return QProcess::startDetached(detail::ToQPath(program), ArgumentList(args),
                                   workDir.empty() ? QString() : detail::ToQPath(workDir));
}

void RunWatched(const std::string& program, const std::vector<std::string>& args,
                TProcessEnded ended)
{
    // No parent, and deleted only once it has ended: a QProcess destroyed while its program
    // runs kills it, and the user's browser must outlive this program.
    auto* process = new QProcess;
    process->setProgram(detail::ToQPath(program));
    process->setArguments(ArgumentList(args));
    // Its output goes where ours goes, as a detached program's would, and is never
    // collected in memory; it reads nothing.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const auto report = std::make_shared<TProcessEnded>(std::move(ended));
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (*report)
                             (*report)({true, status == QProcess::CrashExit, exitCode});
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         // Other errors end in finished(); a program that never started
                         // does not.
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         if (*report)
                             (*report)({false, false, 0});
                     });
    process->start();
}

}  // namespace dovev::platform
