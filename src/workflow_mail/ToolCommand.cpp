/*
 * Turns a stored tool command line into a program and its arguments, fills in token values, and
 * runs the result as a child process. Each argument is a list of pieces, each flagged as
 * command-line text or as an inserted value. Contains and Replace look only at command-line
 * pieces, and Arguments joins the pieces back into words. RunToolCommand refuses any command in
 * which OptionLikeValue finds a value starting with "-". Otherwise it records the command, starts
 * the program, waits with a cancel prompt, and then keeps or deletes the output by the result.
 */
#include "ToolCommand.h"

#include "ProcessRunner.h"
#include "TempFiles.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>

namespace quil {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

QString Quoted(const QString& word) {
    // A word with no blank, double quote, backslash or single quote stays bare. An empty word
    // becomes "" so that it survives as an argument.
    if (!word.isEmpty() && !word.contains(QRegularExpression(QStringLiteral("[\\s\"\\\\']"))))
        return word;
    QString quoted = word;
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled itself: say "hi" becomes "say \"hi\"", which the constructor splits back into the
    // same word.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ToolCommand::ToolCommand(const QString& commandLine) {
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype at = 0; at < commandLine.size(); ++at) {
        const QChar c = commandLine[at];
        // A blank ends a word only outside quotes; inside quotes it is kept as part of the word.
        if (!quoted && IsBlank(c)) {
            if (inWord)
                words_.push_back({{word, true}});
            word.clear();
            inWord = false;
            continue;
        }
        // A quote alone is enough to start a word, so "" yields one empty argument instead of
        // nothing.
        inWord = true;
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && at + 1 < commandLine.size() &&
                   (commandLine[at + 1] == QLatin1Char('"') ||
                    (quoted && commandLine[at + 1] == QLatin1Char('\\')))) {
            word += commandLine[++at];
        } else {
            word += c;
        }
    }
    // A line that ends inside a word, or inside an unclosed quote, still yields that word.
    if (inWord)
        words_.push_back({{word, true}});
}

bool ToolCommand::Contains(const QString& token) const {
    for (const auto& pieces : words_) {
        for (const Piece& piece : pieces) {
            // Inserted values are skipped, so a value that happens to contain the token is never
            // reported.
            if (piece.fromCommandLine && piece.text.contains(token))
                return true;
        }
    }
    return false;
}

void ToolCommand::Replace(const QString& token, const QString& value) {
    for (auto& pieces : words_) {
        for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
            if (!piece->fromCommandLine)
                continue;
            // Only the first command-line piece holding the token is split, into before, value and
            // after. With the word --to=%A% and value x, the pieces become "--to=", "x" and ""
            // (empty).
            const qsizetype at = piece->text.indexOf(token);
            if (at < 0)
                continue;
            const QString before = piece->text.left(at);
            const QString after = piece->text.mid(at + token.size());
            piece->text = before;
            QString flat = value;
            flat.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            // insert may reallocate the vector, so the second insert uses the iterator the first
            // one returned. The function returns at once because piece is no longer valid.
            const auto inserted = pieces.insert(piece + 1, Piece{flat, false});
            pieces.insert(inserted + 1, Piece{after, true});
            return;
        }
    }
}

std::optional<QString> ToolCommand::OptionLikeValue() const {
    for (const auto& pieces : words_) {
        for (const Piece& piece : pieces) {
            // Empty pieces, such as the "" left before a token at the start of a word, are passed
            // over, so the value behind them counts as the first text.
            if (piece.text.isEmpty())
                continue;
            // Only the first text of an argument decides what the tool takes it for.
            if (!piece.fromCommandLine && piece.text.startsWith(QLatin1Char('-')))
                return piece.text;
            // A first text that comes from the command line marks the word as the user's own, even
            // if it starts with "-".
            break;
        }
    }
    return std::nullopt;
}

QString ToolCommand::Program() const {
    // The first word is taken after its pieces are joined, so a value inserted into the program
    // word becomes part of the program name.
    return words_.empty() ? QString() : Arguments().constFirst();
}

QStringList ToolCommand::Arguments() const {
    QStringList words;
    for (const auto& pieces : words_) {
        QString word;
        for (const Piece& piece : pieces)
            word += piece.text;
        words.append(word);
    }
    return words;
}

QString ToolCommand::Text() const {
    QStringList quoted;
    for (const QString& word : Arguments())
        quoted.append(Quoted(word));
    return quoted.join(QLatin1Char(' '));
}

int WaitWithPatience(RunningProcess& process, int sliceMilliseconds) {
    // Every answer other than Cancel, Retry included, waits another slice.
    while (!process.WaitForEnd(sliceMilliseconds)) {
        if (Prompt().MessageBox(MessageText(msg::ToolRunsLong),
                                mb::RetryCancel | mb::IconQuestion) == answer::Cancel) {
            // Kill waits until the process is gone, so nothing is still running when the code is
            // returned.
            process.Kill();
            return kCancelledToolCode;
        }
    }
    return process.ExitCode();
}

int RunToolCommand(const ToolCommand& command, ProcessRunner& runner, int sliceMilliseconds) {
    const ContextGuard context("Executing commandline");
    // The check comes before any file is written, so a refused command leaves no record or output
    // file.
    if (const std::optional<QString> option = command.OptionLikeValue()) {
        Prompt().MessageBox(QStringLiteral("The tool \"%1\" was not started: the value \"%2\" "
                                           "stands as an argument of its own and begins with "
                                           "\"-\", so the tool would read it as an option.")
                                .arg(command.Program(), *option),
                            mb::Ok | mb::IconError);
        return EINVAL;
    }
    const QString text = command.Text();
    const QString recordPath = TempFileBase(0) + QStringLiteral(".command.txt");
    const QString outputPath = TempFileBase(1) + QStringLiteral(".output.txt");
    // The record is for the user's eyes only; the tool runs without it.
    WritePrivateFile(recordPath, text.toUtf8());
    PrivateFile output(outputPath);
    // The output file begins with the command text and a blank line, so output shown on failure
    // names the command that produced it.
    if (!output.Append(text.toUtf8() + "\r\n\r\n"))
        output.Close(); // the tool runs on; only its output is not kept

    QStringList arguments = command.Arguments();
    // An empty command gives an empty program, which ResolveProgram turns into ENOENT.
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    int result = 0;
    auto started = runner.Start({program, arguments, {}});
    if (const int* error = std::get_if<int>(&started)) {
        // The error number becomes the result and is noted in the output file as eight hex digits.
        result = *error;
        output.Append(QString::asprintf("CreateProcess returned %08lx\r\n",
                                        static_cast<unsigned long>(result))
                          .toUtf8());
    } else {
        RunningProcess& process = *std::get<std::unique_ptr<RunningProcess>>(started);
        result = WaitWithPatience(process, sliceMilliseconds);
        // The output is taken once the wait is over, after the command line, with standard error
        // merged into it by the runner.
        output.Append(process.TakeOutput());
    }

    // A file whose first write failed was already closed, so it is neither shown nor removed
    // below.
    const bool outputKept = output.IsOpen();
    output.Close();
    if (outputKept) {
        // Any non-zero result, whether a cancel, a start error or an exit code, shows the output
        // to the user.
        if (result != 0)
            Prompt().ShowTextFile(outputPath);
        else
            QFile::remove(outputPath);
    }
    // The command record is removed on every path, success or failure.
    QFile::remove(recordPath);
    return result;
}

} // namespace quil
