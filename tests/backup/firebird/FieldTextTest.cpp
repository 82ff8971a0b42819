// A fetched column read as text, one type at a time, in the words Firebird's own conversion to text
// gives (the texts below are what Firebird 3 answers for a CAST to VARCHAR of the same values).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backup/FieldText.h"
#include "foundation/Exceptions.h"

namespace {

// A column as the client library leaves it after a fetch: its type (nullable), scale, length, value
// bytes and null indicator.
class TFetchedColumn {
 public:
  TFetchedColumn(int AType, short ALength, const std::string& ABytes, short AScale = 0, bool ANull = false) {
    FColumn.sqltype = static_cast<ISC_SHORT>(AType | 1);
    FColumn.sqllen = ALength;
    FColumn.sqlscale = AScale;
    FBytes.assign(FieldDataLength(FColumn), '\0');
    std::memcpy(FBytes.data(), ABytes.data(), std::min(ABytes.size(), FBytes.size()));
    FNull = ANull ? -1 : 0;
    FColumn.sqldata = FBytes.data();
    FColumn.sqlind = &FNull;
  }
  TFetchedColumn(const TFetchedColumn&) = delete;
  TFetchedColumn& operator=(const TFetchedColumn&) = delete;

  XSQLVAR& Column() { return FColumn; }

 private:
  XSQLVAR FColumn{};
  std::vector<char> FBytes;
  ISC_SHORT FNull = 0;
};

template <typename T>
std::string Bytes(T AValue) {
  return std::string(reinterpret_cast<const char*>(&AValue), sizeof AValue);
}

std::string Varying(ISC_USHORT ALength, const std::string& AText) { return Bytes(ALength) + AText; }

struct TCase {
  const char* Name;
  int Type;
  short Length;
  std::string Value;
  short Scale;
  TFieldValue Expected;
};

TEST(FieldText, ReadsEveryTypeAsFirebirdWordsIt) {
  const TCase cases[] = {
      {"char without its padding", SQL_TEXT, 12, "Grüße     ", 0, "Grüße"},
      {"char of blanks", SQL_TEXT, 4, "    ", 0, ""},
      {"varchar", SQL_VARYING, 10, Varying(3, "abcdefghij"), 0, "abc"},
      {"empty varchar", SQL_VARYING, 10, Varying(0, "abc"), 0, ""},
      {"varchar whose length exceeds the column", SQL_VARYING, 5, Varying(300, "abcdefgh"), 0, "abcde"},
      {"smallint", SQL_SHORT, 2, Bytes<ISC_SHORT>(-32768), 0, "-32768"},
      {"numeric(4,1) in a smallint", SQL_SHORT, 2, Bytes<ISC_SHORT>(50), -1, "5.0"},
      {"integer", SQL_LONG, 4, Bytes<ISC_LONG>(2147483647), 0, "2147483647"},
      {"numeric(6,2) below one", SQL_LONG, 4, Bytes<ISC_LONG>(-5), -2, "-0.05"},
      {"positive scale", SQL_LONG, 4, Bytes<ISC_LONG>(12), 2, "1200"},
      {"bigint", SQL_INT64, 8, Bytes<ISC_INT64>(-9223372036854775807LL - 1), 0, "-9223372036854775808"},
      {"numeric(18,4)", SQL_INT64, 8, Bytes<ISC_INT64>(-125000), -4, "-12.5000"},
      {"numeric zero", SQL_INT64, 8, Bytes<ISC_INT64>(0), -3, "0.000"},
      {"double", SQL_DOUBLE, 8, Bytes(1.5), 0, "1.500000000000000"},
      {"double with many digits", SQL_DOUBLE, 8, Bytes(-123456789.125), 0, "-123456789.1250000"},
      {"large double", SQL_DOUBLE, 8, Bytes(1e20), 0, "1.000000000000000e+20"},
      {"small double", SQL_DOUBLE, 8, Bytes(1e-7), 0, "1.000000000000000e-07"},
      {"double zero", SQL_DOUBLE, 8, Bytes(0.0), 0, "0.000000000000000"},
      {"double without decimals", SQL_DOUBLE, 8, Bytes(1234567890123456.0), 0, "1234567890123456."},
      {"float", SQL_FLOAT, 4, Bytes(0.1f), 0, "0.10000000"},
      {"float without decimals", SQL_FLOAT, 4, Bytes(-43515912.0f), 0, "-43515912."},
      {"large float", SQL_FLOAT, 4, Bytes(123456789.0f), 0, "1.2345679e+08"},
      {"date", SQL_TYPE_DATE, 4, Bytes<ISC_DATE>(60229), 0, "2023-10-12"},
      {"first date", SQL_TYPE_DATE, 4, Bytes<ISC_DATE>(-678575), 0, "0001-01-01"},
      {"last date", SQL_TYPE_DATE, 4, Bytes<ISC_DATE>(2973483), 0, "9999-12-31"},
      {"leap day", SQL_TYPE_DATE, 4, Bytes<ISC_DATE>(51603), 0, "2000-02-29"},
      {"day of the count's start", SQL_TYPE_DATE, 4, Bytes<ISC_DATE>(0), 0, "1858-11-17"},
      {"time", SQL_TYPE_TIME, 4, Bytes<ISC_TIME>(433845000), 0, "12:03:04.5000"},
      {"midnight", SQL_TYPE_TIME, 4, Bytes<ISC_TIME>(0), 0, "00:00:00.0000"},
      {"timestamp", SQL_TIMESTAMP, 8, Bytes(ISC_TIMESTAMP{60229, 37230456}), 0, "2023-10-12 01:02:03.0456"},
      {"true", SQL_BOOLEAN, 1, Bytes<unsigned char>(1), 0, "TRUE"},
      {"false", SQL_BOOLEAN, 1, Bytes<unsigned char>(0), 0, "FALSE"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFetchedColumn fetched(c.Type, c.Length, c.Value, c.Scale);
    EXPECT_EQ(FieldText(fetched.Column()), c.Expected);
  }
}

// The indicator counts only for a nullable column, and then for every type.
TEST(FieldText, NullIsNothing) {
  TFetchedColumn text(SQL_VARYING, 5, Varying(2, "ab"), 0, true);
  EXPECT_EQ(FieldText(text.Column()), std::nullopt);
  TFetchedColumn number(SQL_LONG, 4, Bytes<ISC_LONG>(7), 0, true);
  EXPECT_EQ(FieldText(number.Column()), std::nullopt);
  number.Column().sqltype = SQL_LONG;  // not nullable: the indicator is not the server's
  EXPECT_EQ(FieldText(number.Column()), "7");
}

// What the reader does not read itself, the server converts: such a column becomes variable text of
// 64 bytes, nullable as described; the other types keep their description.
TEST(FieldText, OtherTypesAreAskedAsText) {
  for (int type : {SQL_BLOB, SQL_ARRAY, SQL_QUAD, SQL_NULL, SQL_D_FLOAT, 32754 /* timestamp with zone */}) {
    SCOPED_TRACE(type);
    TFetchedColumn fetched(type, 8, "");
    EXPECT_THROW(FieldText(fetched.Column()), EDatabaseError);
    PrepareFieldForText(fetched.Column());
    EXPECT_EQ(fetched.Column().sqltype, SQL_VARYING + 1);
    EXPECT_EQ(fetched.Column().sqllen, 64);
    EXPECT_EQ(FieldDataLength(fetched.Column()), 66u);
    fetched.Column().sqltype = static_cast<ISC_SHORT>(type);
    PrepareFieldForText(fetched.Column());
    EXPECT_EQ(fetched.Column().sqltype, SQL_VARYING);
  }
  TFetchedColumn number(SQL_INT64, 8, Bytes<ISC_INT64>(1250), -2);
  PrepareFieldForText(number.Column());
  EXPECT_EQ(number.Column().sqltype, SQL_INT64 + 1);
  EXPECT_EQ(number.Column().sqlscale, -2);
  EXPECT_EQ(FieldText(number.Column()), "12.50");
}

// The buffer holds the type's own size even where a description claims less, and a variable text its
// length prefix.
TEST(FieldText, BufferLengths) {
  XSQLVAR column{};
  const std::pair<int, std::size_t> sizes[] = {{SQL_SHORT, 2},     {SQL_LONG, 4},      {SQL_INT64, 8},
                                               {SQL_FLOAT, 4},     {SQL_DOUBLE, 8},    {SQL_TYPE_DATE, 4},
                                               {SQL_TYPE_TIME, 4}, {SQL_TIMESTAMP, 8}, {SQL_BOOLEAN, 1}};
  for (const auto& [type, size] : sizes) {
    column.sqltype = static_cast<ISC_SHORT>(type);
    column.sqllen = 1;
    EXPECT_EQ(FieldDataLength(column), size) << type;
  }
  column.sqltype = SQL_TEXT;
  column.sqllen = 124;
  EXPECT_EQ(FieldDataLength(column), 124u);
  column.sqltype = SQL_VARYING;
  EXPECT_EQ(FieldDataLength(column), 126u);
  column.sqllen = -5;
  EXPECT_EQ(FieldDataLength(column), 2u);
}

}  // namespace
