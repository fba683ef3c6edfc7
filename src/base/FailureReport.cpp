/*
 * Turns failures into texts the user reads. A database result and the engine's last error record
 * become a plain-words text plus a detail dump, and any failure message gains the operation
 * contexts before it goes to the prompt's message box. ReportUncheckedDbResult uses both paths: it
 * writes the dump file first, then shows the failure box with the same details. The dump file is
 * built in memory in English and German, names the support address that SetSupportMailAddress may
 * change, and is appended to the private file with a single call.
 */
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
#include <cstdint>

namespace quil {

namespace {

// What a result code means when the engine left no message of its own.
QString ResultInPlainWords(HRESULT result) {
    // Only the four codes the program reacts to get a text of their own; any other code, success
    // or failure, falls through to the general text at the end.
    if (result == hr::CommandTextError)
        return QStringLiteral("The database did not accept the command.");
    if (result == hr::RowChangedByOtherUser)
        return QStringLiteral("Another user changed the record meanwhile.");
    if (result == hr::IntegrityViolation)
        return QStringLiteral("The change would break a rule of the database.");
    if (result == hr::DataSourceExists)
        return QStringLiteral("The database already exists.");
    return QStringLiteral("The database operation failed without a message from the database.");
}

// The engine's message, saying which engine spoke; the program's own texts stand alone.
QString RecordInPlainWords(const ErrorRecord& record) {
    // The source is compared exactly, so any other source, the program's own records included,
    // keeps its description unchanged.
    if (record.source == QLatin1String("SQLite"))
        return QStringLiteral("The database file reported: ") + record.description;
    if (record.source == QLatin1String("PostgreSQL"))
        return QStringLiteral("The database server reported: ") + record.description;
    return record.description;
}

// The dump starts with the result code only when it is not hr::Ok, so hr::Ok without a record
// yields just the no-record line; a record always makes one row numbered 0.
QString RecordDump(HRESULT result, const std::optional<ErrorRecord>& record) {
    QString dump;
    if (result != hr::Ok)
        dump = FormatText("Database error record dump for hr = 0x%x\n", unsigned(result.Code()));
    if (!record)
        return dump +
               FormatText("No database error record found: hr = 0x%x\n", unsigned(hr::Fail.Code()));
    return dump +
           FormatText("Row #: %4d Source: \"%s\" Description: \"%s\" Code: %4d Identifier: %s\n", 0,
                      record->source, record->description, record->helpContext,
                      record->interfaceId) +
           QStringLiteral("Database error record dump end\n");
}

} // namespace

DbFailureDescription DescribeDbFailure(HRESULT result, const QString& callerText) {
    // The record is taken once here, so the plain text and the dump both come from this one copy.
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    DbFailureDescription description;
    description.text = record ? RecordInPlainWords(*record) : ResultInPlainWords(result);
    // An empty caller text adds nothing, not even the blank line.
    if (!callerText.isEmpty())
        description.text += QStringLiteral("\n\n") + callerText;
    description.details = RecordDump(result, record);
    return description;
}

QString FormatErrorReport(const QString& message) {
    // The quoted message comes first and the operation contexts follow it, taken at the moment the
    // report is formatted.
    return QStringLiteral("the error is \"") + message + QStringLiteral("\"\n") +
           TakeContextTrace(true);
}

int ShowFailureBox(const QString& message, unsigned style, const QString& details) {
    return Prompt().DetailedMessageBox(
        QStringLiteral("Operation failed - \n") + FormatErrorReport(message), details, style);
}

int ShowDbFailure(HRESULT result, const QString& callerText, unsigned style) {
    const DbFailureDescription failure = DescribeDbFailure(result, callerText);
    return Prompt().DetailedMessageBox(failure.text, failure.details, style);
}

int ReportDbFailure(HRESULT result, const QString& callerText) {
    // The Yes/No style is fixed here; the caller learns the user's choice from the returned
    // button.
    return ShowDbFailure(result, callerText, mb::YesNo);
}

void ReportUncheckedDbResult(HRESULT result, unsigned style) {
    const DbFailureDescription failure = DescribeDbFailure(result, QString());
    // The code is printed as eight hex digits of its unsigned 32-bit pattern, so a negative
    // failure code shows its full bits rather than a minus sign; the engine's record dump follows.
    const QString details =
        FormatText("Exception caught: CHResult error code: %08lx\n",
                   static_cast<unsigned long>(static_cast<std::uint32_t>(result.Code()))) +
        failure.details;
    // The dump is written, without the crash advice, before the box is shown, so the file already
    // exists while the box waits for the user.
    WriteDumpFile(failure.text, false, details);
    ShowFailureBox(failure.text, style, details);
}

namespace {

// A function-local static holds the setting, initialized on first use, so the getter and the
// setter reach the same string.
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

QString WriteDumpFile(const QString& message, bool crashAdvice, const QString& details) {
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
    // The crash advice is added in both languages or in neither, as the same flag guards both
    // paragraphs.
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
    // The time is written in the current locale's short format.
    out << FormatText("Quillon exception at %s\n",
                      QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    out << FormatText("Error: %s\n", message) << details;
    // The contexts close the report, followed by a rule that separates it from the next report
    // appended to the same file.
    out << FormatText("Context:\n%s\n__________________________________________________________\n",
                      TakeContextTrace(false));
    out.flush();
    // When the append fails the file is neither closed here nor shown, and the empty return tells
    // the caller nothing was written.
    if (!file.Append(text.toUtf8()))
        return QString();
    file.Close();
    Prompt().ShowTextFile(path);
    return path;
}

} // namespace quil
