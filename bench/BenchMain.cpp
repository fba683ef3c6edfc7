// quillon-bench: makes a large defect database and measures how the program loads its list.

#include "Contention.h"
#include "ContentionWorker.h"
#include "DatabaseGenerator.h"
#include "HeadlessList.h"
#include "PsqlScript.h"

#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/ErrorRecord.h"
#include "base/Result.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace quil::bench {
namespace {

// Exit codes: 0 when the command ran, 1 when it failed (a database that would not open, a file
// that exists already, or an exception caught in main), 2 for any usage error, which also prints
// kUsageText on err.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Printed on standard error whenever the arguments do not fit the command, including an unknown
// command, stray words, an unknown option or a malformed number.
const char* const kUsageText =
    "Usage: quillon-bench COMMAND DATABASE [options]\n"
    "DATABASE: a file, or for all but generate a server address (postgresql://...)\n"
    "\n"
    "  generate FILE --defects N [--users U] [--components C]\n"
    "      create FILE (it must not exist) with N defects, U users (default 36) and C\n"
    "      components (default 30), plus a few templates and drafts; always the same data\n"
    "  refresh DATABASE --user LOGIN\n"
    "      log in as LOGIN and load the defect list once; the last line reads\n"
    "      rows=N seconds=S peak_rss_mb=M (S: the list refresh alone)\n"
    "  query DATABASE --user LOGIN [--export-query]\n"
    "      print the list query that user's refresh runs, or the export query of the same rows,\n"
    "      for a server as the server's dialect that psql runs\n"
    "  search DATABASE --user LOGIN WORDS...\n"
    "      load the list, then narrow it with the quick search for the words; the last line\n"
    "      reads rows=N seconds=S (S: the search alone)\n"
    "  contend DATABASE [--processes P] [--saves S] [--defects D]\n"
    "      P processes (default 8) each save S times (default 200) one of the first D defects\n"
    "      (default 50) at random, with the optimistic check; then verify that no save was\n"
    "      lost and every conflict refused. Changes the subjects of those defects.\n";

// The arguments after the command and the file: "--name value" pairs, "--flag" switches and
// the words that follow them.
class Options {
public:
    // Parsing starts at index `first`, skipping the program, the command and the database. A
    // "--name" takes the next argument as its value unless there is none or it also starts with
    // "--". For example, "--user u1 --export-query" gives user=u1 and export-query with an empty
    // value. A repeated name keeps its last value. Words may come before, between or after
    // options, so "search db crash --user u1 dialog" yields the words crash and dialog.
    Options(const QStringList& arguments, int first) {
        for (int i = first; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            if (!argument.startsWith(QLatin1String("--"))) {
                words_ << argument;
                continue;
            }
            // Because any argument starting with "--" counts as another option, such an argument
            // can never be taken as a value.
            const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].startsWith("--");
            values_.insert(argument.mid(2), hasValue ? arguments[++i] : QString());
        }
    }
    const QStringList& Words() const { return words_; }
    // A switch given without a value is stored with an empty text, so Has is true for it as well.
    bool Has(const QString& name) const { return values_.contains(name); }
    QString Text(const QString& name) const { return values_.value(name); }
    // A positive number, the fallback when absent, nothing when malformed.
    std::optional<int> Number(const QString& name, int fallback) const {
        // The fallback is returned unchecked, so a fallback of 0 passes through. Generate relies
        // on this to tell that --defects is missing. "--defects" with no value fails toInt, and
        // "-5" or "0" fail the positive test; all of these give nullopt.
        if (!Has(name))
            return fallback;
        bool ok = false;
        const int value = Text(name).toInt(&ok);
        return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
    }
    // True when every option name given is in `known`; words are not checked here. With no options
    // at all, it is trivially true.
    bool OnlyKnown(std::initializer_list<const char*> known) const {
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* name) { return it.key() == QLatin1String(name); }))
                return false;
        return true;
    }

private:
    QHash<QString, QString> values_;
    QStringList words_;
};

// The largest resident set the process has had, from the kernel's own accounting.
double PeakResidentMegabytes() {
    // Linux procfs reports VmHWM in kB. For example, "VmHWM:   204800 kB" gives 204800 / 1024 =
    // 200 MB. If the file cannot be opened or the line is absent, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int Generate(const QString& path, const Options& options, QTextStream& out, QTextStream& err) {
    const std::optional<int> defects = options.Number(QStringLiteral("defects"), 0);
    const std::optional<int> users = options.Number(QStringLiteral("users"), 36);
    const std::optional<int> components = options.Number(QStringLiteral("components"), 30);
    // The defects fallback is 0, so `*defects == 0` means --defects was never given. An explicit 0
    // is already refused as nullopt.
    if (!defects || *defects == 0 || !users || !components ||
        !options.OnlyKnown({"defects", "users", "components"})) {
        err << kUsageText;
        return kUsage;
    }
    // A server address is refused before the existence check, because QFile::exists would only
    // test a local path.
    if (IsServerAddress(path)) {
        err << "generate writes a file; copy it to a server with quillon-admin migrate\n";
        return kUsage;
    }
    if (QFile::exists(path)) {
        err << "The file exists already: " << path << '\n';
        return kFailure;
    }
    // The clock covers only the generator's work, not option checks or the output.
    const auto start = std::chrono::steady_clock::now();
    DatabaseGenerator generator({*defects, *users, *components});
    generator.Generate(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    out << "generated " << *defects << " defects in " << QString::number(elapsed.count(), 'f', 1)
        << " s: " << path << '\n';
    return kSuccess;
}

int Refresh(const QString& path, const Options& options, QTextStream& out) {
    HeadlessList list;
    // The --user text was checked to be non-empty by Run before any of the three list commands is
    // reached.
    if (!list.Open(path, options.Text(QStringLiteral("user"))))
        return kFailure;
    // The seconds come from the refresh alone. The peak RSS covers the whole process so far,
    // including opening the database.
    const double seconds = list.Refresh();
    out << "rows=" << list.Rows() << " seconds=" << QString::number(seconds, 'f', 3)
        << " peak_rss_mb=" << QString::number(PeakResidentMegabytes(), 'f', 1) << '\n';
    return kSuccess;
}

int Search(const QString& path, const Options& options, QTextStream& out) {
    HeadlessList list;
    if (!list.Open(path, options.Text(QStringLiteral("user"))))
        return kFailure;
    // The refresh's own time is discarded, so the reported seconds cover only the search. The
    // words are joined with single spaces, so "crash" "dialog" becomes "crash dialog".
    list.Refresh();
    const double seconds = list.Search(options.Words().join(QLatin1Char(' ')));
    out << "rows=" << list.Rows() << " seconds=" << QString::number(seconds, 'f', 3) << '\n';
    return kSuccess;
}

int Query(const QString& path, const Options& options, QTextStream& out) {
    HeadlessList list;
    if (!list.Open(path, options.Text(QStringLiteral("user"))))
        return kFailure;
    // The view and the filter are loaded by the refresh, as in the program.
    list.Refresh();
    // --export-query selects the export query of the same rows; without it, the list query is
    // printed.
    const QString text =
        options.Has(QStringLiteral("export-query")) ? list.ExportQueryText() : list.ListQueryText();
    // The server runs the program's texts translated, with their parameters bound.
    if (IsServerAddress(path))
        out << PsqlScript(text, list.QueryParams()) << '\n';
    else
        out << text << ";\n";
    return kSuccess;
}

int Contend(const QString& address, const Options& options, QTextStream& out, QTextStream& err) {
    // The fallbacks are 8, 200 and 50. A value that is given must be a positive number, or the
    // usage text is printed.
    const std::optional<int> processes = options.Number(QStringLiteral("processes"), 8);
    const std::optional<int> saves = options.Number(QStringLiteral("saves"), 200);
    const std::optional<int> defects = options.Number(QStringLiteral("defects"), 50);
    if (!processes || !saves || !defects || !options.OnlyKnown({"processes", "saves", "defects"})) {
        err << kUsageText;
        return kUsage;
    }
    return RunContention({address, *processes, *saves, *defects}, out, err);
}

// One of the processes that contend starts; not for use by hand.
int ContendWorker(const QString& address, const Options& options, QTextStream& out,
                  QTextStream& err) {
    // A missing or malformed --index becomes 0 through toInt. A missing or malformed --saves
    // becomes 0 as well and is then refused by the check below.
    WorkerPlan plan{address,
                    options.Text(QStringLiteral("index")).toInt(),
                    options.Number(QStringLiteral("saves"), 0).value_or(0),
                    {}};
    // The ids arrive comma-separated. Entries that are not positive numbers are dropped silently,
    // so "3,x,-1,7" gives {3, 7}; an empty --ids leaves the list empty, and the plan is refused.
    for (const QString& id : options.Text(QStringLiteral("ids")).split(QLatin1Char(',')))
        if (const int value = id.toInt(); value > 0)
            plan.defectIds.push_back(value);
    if (plan.saves <= 0 || plan.defectIds.empty() ||
        !options.OnlyKnown({"index", "saves", "ids"})) {
        err << kUsageText;
        return kUsage;
    }
    return RunContentionWorker(plan, out, err);
}

// arguments[0] is the program, [1] the command, [2] the database file or address. Fewer than three
// arguments is always a usage error.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() < 3) {
        err << kUsageText;
        return kUsage;
    }
    const QString& command = arguments[1];
    const QString& path = arguments[2];
    const Options options(arguments, 3);
    const bool search = command == QLatin1String("search");
    // Search needs at least one word; every other command, the contention ones included, refuses
    // any word.
    if (search ? options.Words().isEmpty() : !options.Words().isEmpty()) {
        err << kUsageText;
        return kUsage;
    }
    // These three commands validate their own options, so they are dispatched before the --user
    // checks below.
    if (command == QLatin1String("generate"))
        return Generate(path, options, out, err);
    if (command == QLatin1String("contend"))
        return Contend(path, options, out, err);
    if (command == QLatin1String("contend-worker"))
        return ContendWorker(path, options, out, err);
    const bool exportQuery = options.Has(QStringLiteral("export-query"));
    // What is left must be refresh, query or search, with a non-empty --user and no options but
    // user and export-query. --export-query is allowed only with query, and an unknown command
    // ends here.
    if ((command != QLatin1String("refresh") && command != QLatin1String("query") && !search) ||
        options.Text(QStringLiteral("user")).isEmpty() ||
        !options.OnlyKnown({"user", "export-query"}) ||
        (exportQuery && command != QLatin1String("query"))) {
        err << kUsageText;
        return kUsage;
    }
    if (search)
        return Search(path, options, out);
    return command == QLatin1String("refresh") ? Refresh(path, options, out)
                                               : Query(path, options, out);
}

} // namespace
} // namespace quil::bench

// Every command runs inside the try, so an exception escaping any of them ends the process with
// exit code 1 after its report on standard error.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        return quil::bench::Run(QCoreApplication::arguments(), out, err);
    } catch (quil::CHResult& failure) {
        // A database failure is reported by the last error record, when one is left, and the
        // context trace.
        failure.MarkHandled();
        err << "A database error has occurred.\n";
        if (const std::optional<quil::ErrorRecord> record = quil::TakeLastErrorRecord())
            err << record->description << '\n';
        err << quil::TakeContextTrace(true);
    } catch (const std::exception& failure) {
        // Any other standard exception prints its what() text and the same context trace.
        err << QString::fromUtf8(failure.what()) << '\n' << quil::TakeContextTrace(true);
    }
    return 1;
}
