// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The expression a knowledge base gives for a computed column is outside input: it is read by
// a small grammar of its own and never passed to a database as written. Only columns, number
// and text literals, arithmetic, "||", comparisons, CASE and a short list of pure functions and
// casts are accepted; the SQL that runs is written from the parsed pieces, so a statement
// separator, a comment, a subquery or any other function cannot reach the database.
#include <string>
#include <vector>

namespace vornik::db {

struct SqlPiece {
    enum class Kind { Sql, Column, Text };
    Kind What = Kind::Sql;
    // Sql: ASCII SQL written as is (operators, numbers, keywords); Column: a name (cp1251) to
    // match against the table's columns; Text: a string literal's value (cp1251), bound.
    std::string Value;
};

struct ParsedExpression {
    std::vector<SqlPiece> Pieces;
};

// Parses a cp1251 expression. False, with the reason (cp1251, Russian) in why, when anything
// in it is outside the grammar.
bool ParseSqlExpression(const std::string& text, ParsedExpression& out, std::string& why);

}  // namespace vornik::db
