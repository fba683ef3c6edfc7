/*
 * Checks, row by row, how a database address is classified as a server or a file, how it is turned
 * into a shown form without any password, and how it is reduced to a short name. One parameterised
 * test runs every row of the table below. Each row gives the input address, whether it counts as a
 * server address, the expected DisplayAddress text and the expected ShortDatabaseName text. Beyond
 * those per-row values, the test checks that showing an already shown address leaves it unchanged.
 * It also checks that neither shown form still contains the secret or the word password.
 */
#include "base/DatabaseAddress.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <ostream>

namespace quil {
namespace {

// One table row. PrintTo prints only the name, so a failing row is reported by its label. The
// friend function is not a data member, so the aggregate initialisers below still fill name,
// address, server, shown and shortName in that order.
struct AddressCase {
    const char* name;
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }
    QString address;
    bool server;
    QString shown;     // DisplayAddress
    QString shortName; // ShortDatabaseName
};

class DatabaseAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DatabaseAddressTest, TellsServerFromFileAndNeverShowsAPassword) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(IsServerAddress(c.address), c.server);
    EXPECT_EQ(DisplayAddress(c.address), c.shown);
    EXPECT_EQ(ShortDatabaseName(c.address), c.shortName);
    // Shown again, a shown address stays as it is: it has no password left to remove, and it
    // names the same user, hosts and database.
    EXPECT_EQ(DisplayAddress(c.shown), c.shown);
    // Every secret in the table starts with "s3cr", so that fragment is searched for in both
    // outputs. The case-insensitive word search catches the parameter name, including PASSWORD.
    // The percent-encoded name pass%77ord would pass the word search, so its row relies on the
    // fragment search.
    for (const QString& shown : {DisplayAddress(c.address), ShortDatabaseName(c.address)}) {
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cr"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("password"), Qt::CaseInsensitive))
            << shown.toStdString();
    }
}

// A single slash after the colon keeps an address a file, whose short name is its last path part;
// FileInAFolderNamedLikeAScheme shows this. For servers the short name is "database on
// host[:port]". A dbname parameter wins over the path, as BothForms giving "other" shows, and a
// port parameter is joined to the host, as "db:5" shows. A service parameter alone gives just its
// value, and a bare scheme is its own short name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DatabaseAddressTest,
    ::testing::Values(
        AddressCase{"AbsoluteFile", "/srv/share/team.quil", false, "/srv/share/team.quil",
                    "team.quil"},
        AddressCase{"RelativeFile", "team.quil", false, "team.quil", "team.quil"},
        AddressCase{"FileNamedLikeAScheme", "postgresql.quil", false, "postgresql.quil",
                    "postgresql.quil"},
        AddressCase{"FileInAFolderNamedLikeAScheme", "postgresql:/x/team.quil", false,
                    "postgresql:/x/team.quil", "team.quil"},
        AddressCase{"HostAndDatabase", "postgresql://db.example.com/team", true,
                    "postgresql://db.example.com/team", "team on db.example.com"},
        AddressCase{"ShortSchemeWithPort", "postgres://db:5433/team", true,
                    "postgres://db:5433/team", "team on db:5433"},
        AddressCase{"SchemeInCapitals", "PostgreSQL://db/team", true, "PostgreSQL://db/team",
                    "team on db"},
        AddressCase{"SocketFolderInTheQuery", "postgresql:///team?host=/run/x", true,
                    "postgresql:///team?host=/run/x", "team on /run/x"},
        AddressCase{"UserWithoutPassword", "postgresql://anna@db/team", true,
                    "postgresql://anna@db/team", "team on db"},
        AddressCase{"UserAndPassword", "postgresql://anna:s3cret@db/team", true,
                    "postgresql://anna@db/team", "team on db"},
        AddressCase{"PasswordWithoutUser", "postgresql://:s3cret@db/team", true,
                    "postgresql://@db/team", "team on db"},
        AddressCase{"PasswordHoldingSeparators", "postgresql://anna:s3cr?t:x@db/team", true,
                    "postgresql://anna@db/team", "team on db"},
        AddressCase{"PercentEncodedPassword", "postgresql://anna:s3cr%40t%2F@db/team", true,
                    "postgresql://anna@db/team", "team on db"},
        AddressCase{"PasswordParameterAlone", "postgresql://db/team?password=s3cret", true,
                    "postgresql://db/team", "team on db"},
        AddressCase{"PasswordParameterAmongOthers",
                    "postgresql://db/team?user=anna&password=s3cret&sslmode=require", true,
                    "postgresql://db/team?user=anna&sslmode=require", "team on db"},
        AddressCase{"PasswordParameterLast", "postgresql://db/team?sslmode=require&password=s3cr",
                    true, "postgresql://db/team?sslmode=require", "team on db"},
        AddressCase{"PercentEncodedParameterName", "postgresql://db/team?pass%77ord=s3cr&port=5",
                    true, "postgresql://db/team?port=5", "team on db:5"},
        AddressCase{"ParameterNameInCapitals", "postgresql://db/team?PASSWORD=s3cr", true,
                    "postgresql://db/team", "team on db"},
        AddressCase{"BothForms", "postgres://anna:s3cr@db/team?password=s3cr&dbname=other", true,
                    "postgres://anna@db/team?dbname=other", "other on db"},
        AddressCase{"IPv6Host", "postgresql://anna:s3cr@[::1]:5432/team", true,
                    "postgresql://anna@[::1]:5432/team", "team on [::1]:5432"},
        // The password held the only "/" before the user's "@": shown without the empty
        // database name, the address would connect as "db?user=anna" to the host "corp".
        AddressCase{"PasswordParameterHoldingTheOnlySlash",
                    "postgresql://db?password=s3cr/t&user=anna@corp", true,
                    "postgresql://db/?user=anna@corp", "db"},
        AddressCase{"ServiceOnly", "postgresql://?service=quillon", true,
                    "postgresql://?service=quillon", "quillon"},
        AddressCase{"NothingButTheScheme", "postgresql://", true, "postgresql://",
                    "postgresql://"}),
    test::CaseName());

} // namespace
} // namespace quil
