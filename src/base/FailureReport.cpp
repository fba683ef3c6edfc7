#include "base/FailureReport.h"

#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/Messages.h"
#include "base/PrivateFiles.h"
#include "base/UserPrompt.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTextStream>

namespace quil {

QString DbFailureText(HRESULT result, const QString& callerText) {
    QString text;
    if (result != hr::Ok)
        text = FormatText("OLE DB Error Record dump for hr = 0x%x\n", unsigned(result.Code()));
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    if (!record) {
        text +=
            FormatText("No OLE DB Error Information found: hr = 0x%x\n", unsigned(hr::Fail.Code()));
    } else {
        text += FormatText("Row #: %4d Source: \"%s\" Description: \"%s\" Help File: \"%s\" "
                           "Help Context: %4d GUID: %s\n",
                           0, record->source, record->description, record->helpFile,
                           record->helpContext, record->interfaceId);
        text += QStringLiteral("OLE DB Error Record dump end\n");
    }
    if (!callerText.isEmpty())
        text += QStringLiteral("\n\n") + callerText;
    return text;
}

QString FormatErrorReport(const QString& message) {
    return QStringLiteral("the error is \"") + message + QStringLiteral("\"\n") +
           TakeContextTrace(true);
}

int ShowFailureBox(const QString& message, unsigned style) {
    return Prompt().MessageBox(QStringLiteral("Operation failed - \n") + FormatErrorReport(message),
                               style);
}

int ReportDbFailure(HRESULT result, const QString& callerText) {
    const QString text = DbFailureText(result, callerText);
    if (text.isEmpty())
        return answer::Yes;
    return Prompt().MessageBox(text, mb::YesNo);
}

namespace {

QString& SupportAddressSetting() {
    static QString address = QStringLiteral("support@quillon.invalid");
    return address;
}

} // namespace

QString SupportMailAddress() {
    return SupportAddressSetting();
}

void SetSupportMailAddress(const QString& address) {
    SupportAddressSetting() = address;
}

QString DumpFilePath() {
    // The dump tells what the user was doing: only the user may read it, and a link planted
    // under its name in a shared folder cannot make the program write elsewhere.
    return QDir(PrivateTempFolder()).filePath(QStringLiteral("Quillon.dump.txt"));
}

QString WriteDumpFile(const QString& message, bool crashAdvice) {
    const QString path = DumpFilePath();
    PrivateFile file(path);
    // Without a dump file the failure box that follows still tells the user what happened.
    if (!file.IsOpen())
        return QString();
    QString text;
    QTextStream out(&text);
    const QString rule = QStringLiteral("------------------------------------------------\n");
    out << rule
        << "Quillon encountered an error. The error message will be shown below this window. "
           "Please leave this window open until you have confirmed the error message.\n";
    if (crashAdvice)
        out << "Please confirm the Quillon error message box and wait until Quillon has closed. "
               "Then start the windows utility 'DRWTSN32' and send me the contents of the log "
               "file.\n";
    out << "\nPlease send the contents of this file to " << SupportMailAddress()
        << ". Thank you.\n\n";
    out << QString::fromUtf8(
        "Quillon ist in einen Fehlerzustand gelaufen. Die Fehlermeldung wird unterhalb dieses "
        "Fensters angezeigt. Bitte lassen Sie dieses Fenster geöffnet bis Sie die Fehlermeldung "
        "bestätigt haben.\n");
    if (crashAdvice)
        out << QString::fromUtf8(
            "Bitte bestätigen Sie die Quillon Fehlermeldung und warten Sie, bis Quillon beendet "
            "ist. Starten Sie dann das Windows utility 'DRWTSN32' und senden Sie mir den Inhalt "
            "des Log files.\n");
    out << "\nBitte senden Sie den Inhalt dieser Datei an " << SupportMailAddress()
        << ". Vielen Dank.\n\n";
    out << rule;
    out << FormatText("Quillon exception at %s\n",
                      QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    out << FormatText("Error: %s\n", message);
    out << FormatText("Context:\n%s\n__________________________________________________________\n",
                      TakeContextTrace(false));
    out.flush();
    if (!file.Append(text.toUtf8()))
        return QString();
    file.Close();
    Prompt().ShowTextFile(path);
    return path;
}

} // namespace quil
