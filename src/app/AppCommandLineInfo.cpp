#include "app/AppCommandLineInfo.h"

#include "base/SystemInfo.h"

#include <QFileInfo>

namespace quil {
namespace {

const QString kAutoLogin = QStringLiteral("autologin");

// The flag without its first "-" or "/": "version", or "-version" for the usual "--version".
bool IsVersionFlag(const QString& token) {
    const QStringView name =
        token.startsWith(QLatin1Char('-')) ? QStringView(token).mid(1) : QStringView(token);
    return name.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0;
}

// A leading "/" marks a flag on the command line, but on this system it also starts every
// absolute path: a token counts as a "/" flag only when it names no existing file and holds
// no further separator.
bool IsSlashFlag(const QString& token) {
    return token.size() > 1 && token.startsWith(QLatin1Char('/')) &&
           !token.mid(1).contains(QLatin1Char('/')) && !QFileInfo::exists(token);
}

} // namespace

void CAppCommandLineInfo::ParseParam(const QString& token, bool isFlag, bool /*isLast*/) {
    if (isFlag && IsVersionFlag(token)) {
        showVersion = true;
        return;
    }
    if (isFlag && token.left(kAutoLogin.size()).compare(kAutoLogin, Qt::CaseInsensitive) == 0 &&
        token.size() >= kAutoLogin.size()) {
        if (token.size() > kAutoLogin.size() && token.at(kAutoLogin.size()) == QLatin1Char('=')) {
            autoLoginUser = token.mid(kAutoLogin.size() + 1);
        } else {
            const QString user = CurrentUserName();
            if (!user.isEmpty())
                autoLoginUser = user;
        }
        return;
    }
    if (!isFlag && shellCommand == ShellCommand::FileNew) {
        fileName = token;
        shellCommand = ShellCommand::FileOpen;
    }
}

void CAppCommandLineInfo::ParseCommandLine(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool isLast = i + 1 == arguments.size();
        const bool isFlag =
            (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) || IsSlashFlag(argument);
        ParseParam(isFlag ? argument.mid(1) : argument, isFlag, isLast);
    }
}

} // namespace quil
