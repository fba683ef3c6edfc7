#pragma once

#include "base/HResult.h"

#include <QString>

namespace quil {

// "the error is \"<message>\"\n" followed by the operation contexts (emptying them).
QString FormatErrorReport(const QString& message);

// "Operation failed - \n" and the error report in a message box; returns the button pressed.
int ShowFailureBox(const QString& message, unsigned style);

// The engine's error records for a failed result, followed by the caller's text; empty when
// the result is a success and there is no record.
QString DbFailureText(HRESULT result, const QString& callerText);

// Dumps the engine's error records for a failed result, with the caller's text, in a Yes/No
// box; returns the answer (Yes when there was nothing to show).
int ReportDbFailure(HRESULT result, const QString& callerText = QString());

// The support address written into the dump file: the workstation's setting, or the
// product's own address until one is set.
QString SupportMailAddress();
void SetSupportMailAddress(const QString& address);

// Writes the failure into "Quillon.dump.txt" in the user's private temporary folder
// (PrivateTempFolder) and shows it; returns the
// path, or an empty text when the file could not be written.
QString WriteDumpFile(const QString& message, bool crashAdvice);
QString DumpFilePath();

} // namespace quil
