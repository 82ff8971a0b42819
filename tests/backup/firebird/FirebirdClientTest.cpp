// The Firebird client layer against the private server of the CTest fixture.

#include <gtest/gtest.h>

#include "FirebirdTestSupport.h"
#include "foundation/Exceptions.h"

namespace {

using fbtest::AttachmentsOf;
using fbtest::Column;
using fbtest::Connect;
using fbtest::Settings;

TEST(FirebirdClient, ReadsEveryValueAsTextAndNullAsNothing) {
  auto connection = Connect("client_values");
  auto query = connection->Open(
      "SELECT ID, NAME, CAST(NULL AS VARCHAR(5)) AS NOTHING, CAST('ab' AS CHAR(5)) AS FIXED, "
      "CAST(12.50 AS NUMERIC(6,2)) AS AMOUNT, CAST('2023-10-12' AS DATE) AS DATUM, 'Grüße' AS UMLAUTS "
      "FROM ITEMS ORDER BY ID");
  ASSERT_TRUE(query->Next());
  EXPECT_EQ(query->FieldByName("ID"), "1");
  EXPECT_EQ(query->FieldByName("name"), "Eintrag 1");  // names compare without regard to case
  EXPECT_EQ(query->FieldByName("NOTHING"), std::nullopt);
  EXPECT_EQ(query->FieldByName("FIXED"), "ab");
  EXPECT_EQ(query->FieldByName("AMOUNT"), "12.50");
  EXPECT_EQ(query->FieldByName("DATUM"), "2023-10-12");
  EXPECT_EQ(query->FieldByName("UMLAUTS"), "Grüße");
  EXPECT_THROW(query->FieldByName("MISSING"), EDatabaseError);
  ASSERT_TRUE(query->Next());
  EXPECT_EQ(query->FieldByName("ID"), "2");
  ASSERT_TRUE(query->Next());
  EXPECT_FALSE(query->Next());
  EXPECT_THROW(query->FieldByName("ID"), EDatabaseError);  // no current row after the end
}

// Every value reads as the server's own conversion to text words it (as the server converted every
// value when it was asked for text): numbers with their scale, floating point, dates and times,
// booleans, and what the layer leaves to the server (a blob).
TEST(FirebirdClient, ValuesReadAsTheServerWordsThem) {
  const std::vector<std::string> expressions = {"CAST(-32768 AS SMALLINT)",
                                                "CAST(5 AS NUMERIC(4,1))",
                                                "CAST(-0.05 AS NUMERIC(6,2))",
                                                "CAST(-9223372036854775808 AS BIGINT)",
                                                "CAST(-12.5 AS NUMERIC(18,4))",
                                                "CAST(0 AS NUMERIC(9,3))",
                                                "CAST(123456.789 AS DECIMAL(12,3))",
                                                "CAST(1.5 AS DOUBLE PRECISION)",
                                                "CAST(1e20 AS DOUBLE PRECISION)",
                                                "CAST(-123456789.125 AS DOUBLE PRECISION)",
                                                "CAST(1e-7 AS DOUBLE PRECISION)",
                                                "CAST(0 AS DOUBLE PRECISION)",
                                                "CAST(1234567890123456 AS DOUBLE PRECISION)",
                                                "CAST(0.1 AS FLOAT)",
                                                "CAST(-3.25e30 AS FLOAT)",
                                                "CAST(-43515912 AS FLOAT)",
                                                "DATE '0001-01-01'",
                                                "DATE '9999-12-31'",
                                                "DATE '2000-02-29'",
                                                "TIME '12:03:04.5'",
                                                "TIME '23:59:59.9999'",
                                                "TIMESTAMP '2023-10-12 01:02:03.0456'",
                                                "CURRENT_TIMESTAMP",
                                                "TRUE",
                                                "FALSE",
                                                "CAST('Grüße' AS VARCHAR(20))",
                                                "CAST('Blob mit Ä' AS BLOB SUB_TYPE TEXT)"};
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    const std::string column = std::to_string(i);
    sql += (i ? ", " : "") + expressions[i] + " AS V" + column + ", CAST(" + expressions[i] +
           " AS VARCHAR(64)) AS T" + column;
  }
  auto connection = Connect("client_values");
  auto query = connection->Open(sql + " FROM RDB$DATABASE");
  ASSERT_TRUE(query->Next());
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    const std::string column = std::to_string(i);
    EXPECT_EQ(query->FieldByName("V" + column), query->FieldByName("T" + column)) << expressions[i];
  }
}

// The columns of the monitoring table of attachments, whatever their types, read as the server words
// them; fixed-length text without its padding.
TEST(FirebirdClient, MonitoringColumnsReadAsTheServerWordsThem) {
  auto connection = Connect("client_values");
  const std::vector<TFieldValue> columns =
      Column(*connection,
             "SELECT TRIM(RDB$FIELD_NAME) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
             "'MON$ATTACHMENTS' ORDER BY RDB$FIELD_POSITION",
             "N");
  ASSERT_GT(columns.size(), 10u);
  std::string sql = "SELECT A.*";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += ", CAST(A." + columns[i].value() + " AS VARCHAR(1000)) AS T" + std::to_string(i);
  auto query =
      connection->Open(sql + " FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  ASSERT_TRUE(query->Next());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TFieldValue text = query->FieldByName("T" + std::to_string(i));
    if (text) text->erase(text->find_last_not_of(' ') + 1);
    EXPECT_EQ(query->FieldByName(columns[i].value()), text) << columns[i].value();
  }
  EXPECT_EQ(query->FieldByName("MON$REMOTE_PROCESS"), fbtest::kWatcherProcess);
}

TEST(FirebirdClient, ExecSqlCommitsAndReportsFailures) {
  const std::string process = "/opt/fremd/exec-test";
  auto connection = Connect("client_exec", process);
  connection->ExecSQL("INSERT INTO ITEMS VALUES (100, 'neu')");
  // A second connection sees the row: the statement was committed.
  EXPECT_EQ(Column(*Connect("client_exec"), "SELECT NAME FROM ITEMS WHERE ID = 100", "NAME"),
            std::vector<TFieldValue>{"neu"});

  try {
    connection->ExecSQL("INSERT INTO ITEMS VALUES (100, 'doppelt')");
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const EDatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("PRIMARY"), std::string::npos) << error.what();
  }
  EXPECT_THROW(connection->ExecSQL("SELEKT"), EDatabaseError);
  EXPECT_THROW(connection->Open("SELECT * FROM NO_SUCH_TABLE"), EDatabaseError);
  // The failures rolled back what they started; the connection goes on working, and it ends at the
  // server, which refuses a detach while a transaction is open.
  EXPECT_EQ(Column(*connection, "SELECT COUNT(*) AS N FROM ITEMS", "N"), std::vector<TFieldValue>{"4"});
  connection->Close();
  EXPECT_EQ(AttachmentsOf("client_exec", process), 0);
}

// The server records the process name the connection reports, umlauts and all.
TEST(FirebirdClient, ReportsItsProcessName) {
  const std::string process = "C:\\Programme\\Zeiterfassung Ä\\V4Brantmoor.exe";
  auto connection = Connect("client_process", process);
  EXPECT_EQ(
      Column(*connection,
             "SELECT MON$REMOTE_PROCESS FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION",
             "MON$REMOTE_PROCESS"),
      std::vector<TFieldValue>{process});
}

// Close ends the attachment at the server, also with a query still open; so does destroying it.
TEST(FirebirdClient, CloseEndsTheAttachment) {
  const std::string process = "/opt/fremd/close-test";
  auto connection = Connect("client_close", process);
  auto query = connection->Open("SELECT ID FROM ITEMS");
  ASSERT_TRUE(query->Next());
  EXPECT_EQ(AttachmentsOf("client_close", process), 1);
  connection->Close();
  EXPECT_EQ(AttachmentsOf("client_close", process), 0);
  EXPECT_THROW(query->Next(), EDatabaseError);
  EXPECT_THROW(connection->ExecSQL("DELETE FROM ITEMS"), EDatabaseError);
  EXPECT_THROW(connection->Open("SELECT ID FROM ITEMS"), EDatabaseError);

  {
    auto second = Connect("client_close", process);
    auto open = second->Open("SELECT ID FROM ITEMS");
    EXPECT_EQ(AttachmentsOf("client_close", process), 1);
  }
  EXPECT_EQ(AttachmentsOf("client_close", process), 0);
}

// A row that fails while it is fetched raises, after the rows before it were delivered.
TEST(FirebirdClient, FetchFailureComesAfterTheGoodRows) {
  auto connection = Connect("client_fetch");
  auto query = connection->Open("SELECT ID, 6 / (ID - 3) AS Q FROM ITEMS ORDER BY ID");
  std::vector<TFieldValue> ids;
  try {
    while (query->Next()) ids.push_back(query->FieldByName("ID"));
    ADD_FAILURE() << "division by zero went unnoticed";
  } catch (const EDatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("divi"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ids, (std::vector<TFieldValue>{"1", "2"}));
}

// Failed connects: the message names alias, host and port and carries Firebird's own text; no
// attachment is left behind.
TEST(FirebirdClient, FailedConnectsSayWhy) {
  struct Case {
    const char* name;
    TConnectionSettings settings;
    const char* firebirdText;
  };
  const std::string process = "/opt/fremd/failed-connect";
  Case wrongPassword{"wrong password", Settings("client_values", process), "password"};
  wrongPassword.settings.Password = "falsch";
  Case unknownUser{"unknown user", Settings("client_values", process), "password"};
  unknownUser.settings.User = "NIEMAND";
  Case noServer{"port without server", Settings("client_values", process), "network"};
  noServer.settings.Port = 1;  // nothing listens there, and nobody unprivileged may
  Case noDatabase{"unknown alias", Settings("no_such_alias", process), "no_such_alias"};

  for (const Case& c : {wrongPassword, unknownUser, noServer, noDatabase}) {
    SCOPED_TRACE(c.name);
    try {
      CreateFirebirdClient()->Connect(c.settings);
      ADD_FAILURE() << "connect succeeded";
    } catch (const EDatabaseError& error) {
      const std::string message = error.what();
      const std::string head = "Verbindung zur Datenbank " + c.settings.Database +
                               " auf 127.0.0.1:" + std::to_string(c.settings.Port) + " fehlgeschlagen: ";
      EXPECT_EQ(message.rfind(head, 0), 0u) << message;
      EXPECT_GT(message.size(), head.size() + 10) << message;
      EXPECT_NE(message.find(c.firebirdText), std::string::npos) << message;
    }
  }
  EXPECT_EQ(AttachmentsOf("client_values", process), 0);
}

}  // namespace
