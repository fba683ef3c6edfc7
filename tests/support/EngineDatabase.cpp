/*
 * Provides the databases for engine-parameterised tests. A file database is built in the test
 * folder, and a server database is a PostgreSQL database named after the process id and a counter
 * and dropped with FORCE when its object is destroyed. Quillon content is copied from a template
 * database, built at most once per server and schema under an advisory lock. Server addresses come
 * from QUILLON_TEST_PGHOST and the optional QUILLON_TEST_PGUSER, and administrative statements run
 * on the postgres database.
 */
#include "EngineDatabase.h"

#include "storage/ServerConnection.h"
#include "storage/ServerDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QUrlQuery>
#include <atomic>

namespace quil::test {
namespace {

// The template is named after the schema it was made from, so that a server that outlives a
// change of the schema (one shared by several builds) never hands out databases of the old one.
QString TemplateName() {
    // Computed once per process. A script that cannot be opened adds nothing to the hashed text,
    // and the first 12 hex digits of the SHA-1 are used.
    static const QString name = [] {
        QByteArray schema;
        for (const char* resource : {":/sql/server.sql", ":/sql/server-search.sql"}) {
            QFile script(QString::fromLatin1(resource));
            if (script.open(QIODevice::ReadOnly))
                schema += script.readAll();
        }
        return QStringLiteral("quillon_template_") +
               QString::fromLatin1(
                   QCryptographicHash::hash(schema, QCryptographicHash::Sha1).toHex().left(12));
    }();
    return name;
}

QString Environment(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// The template is made once per server and schema, by whichever test process comes first; the
// others wait on the advisory lock and find it made.
void EnsureTemplate() {
    // Remembered per process, so each process takes the lock at most once.
    static bool made = false;
    if (made)
        return;
    db::ServerConnection server;
    ASSERT_EQ(server.Open(ServerDatabase::AddressOf(QStringLiteral("postgres")),
                          db::ServerConnection::Presence::None),
              hr::Ok);
    // Every test process uses lock key 4711. pg_advisory_lock blocks until the holder unlocks, so
    // only one process checks for and builds the template at a time.
    ASSERT_EQ(server.Execute(QStringLiteral("SELECT pg_advisory_lock(4711)"), {}), hr::Ok);
    std::unique_ptr<db::Cursor> exists;
    ASSERT_EQ(
        server.OpenCursor(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"),
                          {TemplateName()}, false, exists),
        hr::Ok);
    ASSERT_EQ(exists->MoveNext(), hr::Ok);
    const bool found = exists->Integer(0) > 0;
    // Releases the cursor before further statements run on the same connection.
    exists.reset();
    if (!found) {
        // Building under a separate name and renaming only at the end means an interrupted build
        // never leaves a half-made template under the real name. A leftover from an earlier build
        // is dropped first.
        const QString building = TemplateName() + QStringLiteral("_building");
        ASSERT_EQ(server.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + building, {}),
                  hr::Ok);
        ASSERT_EQ(server.Execute(QStringLiteral("CREATE DATABASE ") + building, {}), hr::Ok);
        ScriptedPrompt prompt;
        prompt.AnswerWorkflow(0);
        ASSERT_TRUE(CreateServerDatabase(ServerDatabase::AddressOf(building), AskedWorkflow));
        ASSERT_EQ(
            server.Execute(
                QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, TemplateName()), {}),
            hr::Ok);
    }
    ASSERT_EQ(server.Execute(QStringLiteral("SELECT pg_advisory_unlock(4711)"), {}), hr::Ok);
    made = true;
}

} // namespace

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    // Used as the test name suffix for each engine instance.
    return info.param == Engine::File ? "File" : "Server";
}

// Connects to the postgres database, since a database cannot be created, dropped or altered from a
// connection to itself.
void ServerDatabase::OnServer(const QString& sql) {
    db::ServerConnection server;
    ASSERT_EQ(
        server.Open(AddressOf(QStringLiteral("postgres")), db::ServerConnection::Presence::None),
        hr::Ok);
    ASSERT_EQ(server.Execute(sql, {}), hr::Ok) << sql.toStdString();
}

void ServerDatabase::AllowConnections(const QString& name, bool allow) {
    OnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                 .arg(name, allow ? "true" : "false"));
    if (!allow)
        OnServer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                "WHERE datname = '%1'")
                     .arg(name));
}

bool ServerDatabase::Available() {
    return !Environment("QUILLON_TEST_PGHOST").isEmpty();
}

QString ServerDatabase::AddressOf(const QString& name) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), Environment("QUILLON_TEST_PGHOST"));
    const QString user = Environment("QUILLON_TEST_PGUSER");
    if (!user.isEmpty())
        query.addQueryItem(QStringLiteral("user"), user);
    return QStringLiteral("postgresql:///") + name + QLatin1Char('?') +
           query.toString(QUrl::FullyEncoded);
}

ServerDatabase::ServerDatabase(Content content) {
    // Process id plus a per-process counter keeps names unique across parallel test processes and
    // within one process: t_1234_1, t_1234_2, and so on.
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    address_ = AddressOf(name_);
    if (content == Content::Quillon) {
        EnsureTemplate();
        // PostgreSQL copies the template, which is much quicker than running the schema scripts
        // for each test.
        OnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, TemplateName()));
    } else {
        OnServer(QStringLiteral("CREATE DATABASE ") + name_);
    }
}

ServerDatabase::~ServerDatabase() {
    // FORCE ends any sessions the test left open, so the drop does not fail on them.
    OnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

EngineDatabase::EngineDatabase(Engine engine, const TestFolder& folder, const QString& fileName)
    : engine_(engine) {
    // A server database comes from ServerDatabase. A file database is built by BuildNewDatabase,
    // which answers its questions from a local ScriptedPrompt.
    if (engine == Engine::Server) {
        server_.emplace();
        address_ = server_->Address();
    } else {
        ScriptedPrompt prompt;
        address_ = BuildNewDatabase(folder, fileName, prompt);
    }
}

} // namespace quil::test
