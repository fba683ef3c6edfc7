/*
 * Lists the schema objects of a database file that a freshly made database lacks. The reference
 * set is built once per process: a database is created in a temporary folder, the schema script is
 * run into it, and its keys are read. Later calls reuse that set. Both sides are read by the same
 * query and compared by kind plus lower-cased name.
 */
#include "ForeignSchemaObjects.h"

#include "DbErrors.h"
#include "DbFiles.h"
#include "DbQuery.h"
#include "ScriptRunner.h"

#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <tuple>

namespace quil {
namespace {

// The underscore is a LIKE wildcard, so it is escaped; only names that really start with "sqlite_"
// are skipped.
const QString kSchemaQuery =
    QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE "
                   "'sqlite\\_%' ESCAPE '\\'");

// Only the name is lower-cased, so "table Defects" and "table defects" give the same key, while
// the kind must match exactly.
QString Key(const QString& kind, const QString& name) {
    return kind + QLatin1Char(' ') + name.toLower();
}

HRESULT ReadSchema(db::Session& session, std::vector<SchemaObject>& objects) {
    db::Query query;
    HRESULT result = query.Open(session, kSchemaQuery);
    while (Succeeded(result) && (result = query.MoveNext()) == hr::Ok) {
        const QString kind = query.Value(0).toString();
        const bool onTable = kind == QLatin1String("index") || kind == QLatin1String("trigger");
        objects.push_back(
            {kind, query.Value(1).toString(), onTable ? query.Value(2).toString() : QString()});
    }
    // Any result other than EndOfRowset, such as a failure to open or move, stops the loop and is
    // returned; rows read before it stay appended.
    return result == hr::EndOfRowset ? hr::Ok : result;
}

// The objects of the schema Quillon makes, read once from a new database made for the purpose.
HRESULT ReadOwnSchema(QSet<QString>& own) {
    // Set only after a full success, so a failed attempt is tried again on the next call.
    static std::optional<QSet<QString>> made;
    if (made) {
        own = *made;
        return hr::Ok;
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return db::FailWithText(hr::Fail, QStringLiteral("no temporary folder for a new database "
                                                         "to compare the schema with"));
    const QString path = folder.filePath(QStringLiteral("new.quil"));
    // Declared after the folder so it is destroyed first, closing the database before the
    // temporary folder is removed.
    db::Session session;
    HRESULT result = db::CreateDatabaseFile(path);
    if (Succeeded(result))
        result = session.Open(path);
    if (Succeeded(result) && !RunScriptResource(190, session, false))
        result = db::FailWithText(hr::Fail, QStringLiteral("the schema of a new database "
                                                           "cannot be made"));
    std::vector<SchemaObject> objects;
    if (Succeeded(result))
        result = ReadSchema(session, objects);
    if (Failed(result))
        return result;
    made.emplace();
    for (const SchemaObject& object : objects)
        made->insert(Key(object.kind, object.name));
    own = *made;
    return hr::Ok;
}

} // namespace

HRESULT FindForeignSchemaObjects(db::Session& file, std::vector<SchemaObject>& foreign) {
    foreign.clear();
    QSet<QString> own;
    std::vector<SchemaObject> objects;
    HRESULT result = ReadOwnSchema(own);
    if (Succeeded(result))
        result = ReadSchema(file, objects);
    if (Failed(result))
        return result;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(foreign),
                 [&own](const SchemaObject& object) {
                     return !own.contains(Key(object.kind, object.name));
                 });
    std::sort(foreign.begin(), foreign.end(), [](const SchemaObject& a, const SchemaObject& b) {
        return std::tie(a.kind, a.name) < std::tie(b.kind, b.name);
    });
    return hr::Ok;
}

} // namespace quil
