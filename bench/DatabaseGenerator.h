#pragma once

#include "TextMaker.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quil::db {
class Session;
}

namespace quil::bench {

struct GeneratorOptions {
    int defects = 10000; // besides these, a few templates and drafts
    int users = 36;
    int components = 30;
};

// Fills a new database file with a team's defects as they pile up over a few years: the
// stakeholders user01 ... with display names, components, defects in every status of the
// standard workflow with their histories, some read and some unread, and a few templates and
// drafts. The same options give the same contents.
class DatabaseGenerator {
public:
    explicit DatabaseGenerator(const GeneratorOptions& options);

    // Creates the file, which must not exist yet, with the program's own schema and standard
    // workflow, then writes everything in one transaction. Failures are thrown.
    void Generate(const QString& path);

private:
    struct Status {
        int id;
        int weight;
        bool done; // the defect has a closing date
    };

    void WriteStakeholders(db::Session& session);
    void WriteComponents(db::Session& session);
    void WriteDefects(db::Session& session);
    void WriteTemplatesAndDrafts(db::Session& session);
    void WriteSystemSettings(db::Session& session);
    void InsertDefect(db::Session& session, const Status& status, int fromId, double opened);

    const Status& PickStatus();
    QString History(int finalStatus, double opened, double modified);
    static QString Version(int build);

    GeneratorOptions options_;
    TextMaker maker_;
    QStringList displayNames_;
    std::vector<QString> statusNames_;
    double firstDate_ = 0;
    double lastDate_ = 0;
};

} // namespace quil::bench
