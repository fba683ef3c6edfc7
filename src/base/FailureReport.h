#pragma once

#include "base/HResult.h"

#include <QString>

namespace quil {

// "the error is \"<message>\"\n" followed by the operation contexts (emptying them).
QString FormatErrorReport(const QString& message);

// "Operation failed - \n" and the error report in a message box, with the details (codes
// and records) to be opened on request; returns the button pressed.
int ShowFailureBox(const QString& message, unsigned style, const QString& details = QString());

// A database failure as the user reads it: first what happened in plain words (the engine's
// own message, or what the result code means) followed by the caller's text (the operation,
// or the question the box asks); the details hold the engine's error record dump with the
// result code and the engine's own codes.
struct DbFailureDescription {
    QString text;
    QString details;
};
// Takes the engine's last error record.
DbFailureDescription DescribeDbFailure(HRESULT result, const QString& callerText);

// Shows a database failure, described as above, in a box of the given style; returns the
// answer.
int ShowDbFailure(HRESULT result, const QString& callerText, unsigned style);

// Shows a database failure with the caller's text in a Yes/No box; returns the answer.
int ReportDbFailure(HRESULT result, const QString& callerText = QString());

// An engine result that escaped unchecked: the dump file and the failure box tell what the
// engine said, with the result code and the record dump as details.
void ReportUncheckedDbResult(HRESULT result, unsigned style);

// The support address written into the dump file: the workstation's setting, or the
// product's own address until one is set.
QString SupportMailAddress();
void SetSupportMailAddress(const QString& address);

// Writes the failure into "Quillon.dump.txt" in the user's private temporary folder
// (PrivateTempFolder) and shows it; the details (codes and records) follow the error line.
// Returns the path, or an empty text when the file could not be written.
QString WriteDumpFile(const QString& message, bool crashAdvice, const QString& details = QString());
QString DumpFilePath();

} // namespace quil
