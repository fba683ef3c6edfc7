#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace quil {

class ProcessRunner;
class RunningProcess;

// A tool's command line split into the program and its arguments, with the places where a
// token's value went in. Values are inserted into the split arguments, never into the text, so
// a value is always part of one argument and is never searched for tokens itself.
class ToolCommand {
public:
    // Splits the command line as a shell groups words: blanks separate, double quotes group
    // (and are removed), a backslash before a double quote or a backslash inside quotes
    // escapes it. Nothing else of a shell applies: no variables, no wildcards, no operators.
    explicit ToolCommand(const QString& commandLine);

    // Whether the token is written in the command line (exact case).
    bool Contains(const QString& token) const;
    // Replaces the token's first occurrence in the command line's own text (exact case) by the
    // value; a token that does not occur is left alone. Line breaks in the value become blanks:
    // a tool that writes headers from its arguments must not be handed a header of its own.
    void Replace(const QString& token, const QString& value);
    // A value that begins an argument with "-": the tool would read it as an option (an address
    // "--config=..." say), so the command must not run. Nothing when there is none.
    std::optional<QString> OptionLikeValue() const;

    QString Program() const;
    QStringList Arguments() const;
    // The words again as one line, each quoted where it holds a blank or a quote, for the
    // command record and the output file.
    QString Text() const;

private:
    struct Piece {
        QString text;
        bool fromCommandLine = true;
    };
    std::vector<std::vector<Piece>> words_;
};

// The 15-second slices in which a tool is waited for, shorter in tests.
constexpr int kToolWaitSlice = 15000;
// The exit code given to a tool the user cancelled.
constexpr int kCancelledToolCode = 99;

// Waits for the process in slices; after each slice it did not end in, asks whether to cancel
// (Retry waits again, Cancel ends it). Returns its exit code, kCancelledToolCode when cancelled.
int WaitWithPatience(RunningProcess& process, int sliceMilliseconds);

// Runs the tool without a shell: writes the command record, starts the program with its output
// going to the output file after the command line, waits in slices, then shows the output file
// on failure and deletes it on success. Returns 0, the tool's exit code, or the system's error
// number when the program could not be started. A command with a value the tool would read as
// an option is not started: the user is told why, and the result is EINVAL.
int RunToolCommand(const ToolCommand& command, ProcessRunner& runner,
                   int sliceMilliseconds = kToolWaitSlice);

} // namespace quil
