// SPDX-License-Identifier: GPL-3.0-or-later
// The loader's steps follow its window's events; every SQL text is built twice, once to show
// (values written in) and once to run (values bound), from the same pieces.
#include "shell/db/LoadFr.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/cp1251.h"
#include "common/error.h"

using namespace common::literals;

namespace vornik::db {

namespace {

// The prefix NoteWanted puts before a numeric ResultValue and Result takes off again:
// "(number)3,5" comes back as Numeric with the Value "3,5".
constexpr const char* kNumberMarker = "(number)";

// Edit1Click compares screen_.Edit1 with this text to tell that no parameter is left to look at,
// so AllSeen must show exactly this string.
const std::string& AllSeenText() {
    static const std::string text = "Все параметры просмотрены"_cp;
    return text;
}

constexpr const char* kUtf8Sep = ", ";

// The explicit length 3 keeps the zero byte in the set; built from the literal alone, the string
// would end before it.
bool HasBreak(const std::string& v) { return v.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

std::string ToUtf8(const std::string& cp) { return common::Cp1251ToUtf8(cp); }

// UTF-8 to cp1251 through one table of the code points cp1251 holds: a list of a million values
// is converted in one pass. Characters cp1251 lacks, and malformed bytes, become "?"; false
// when there was any.
bool ToCp1251(std::string_view utf8, std::string& out) {
    // Built on the first call: an entry for every code point below 0x10000, holding its cp1251
    // byte, or 0 for none. Only the bytes from 0x80 up are entered, as ASCII is copied before the
    // table is asked.
    static const std::vector<unsigned char> table = [] {
        std::vector<unsigned char> t(0x10000, 0);
        for (int i = 0; i < 128; ++i)
            if (common::detail::kCp1251High[static_cast<std::size_t>(i)] != 0)
                t[common::detail::kCp1251High[static_cast<std::size_t>(i)]] = static_cast<unsigned char>(0x80 + i);
        return t;
    }();
    out.clear();
    // The result is never longer than the UTF-8 text, since each step reads at least one byte and
    // writes exactly one.
    out.reserve(utf8.size());
    bool exact = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes; -1 marks a byte that cannot start
        // a character, such as a stray 0x80 or 0xFF.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The lead byte's own bits come first and each continuation byte adds six: for 0xD0 0x90,
        // cp starts as 0x10 and becomes (0x10 << 6) | 0x10 = 0x410, the Cyrillic capital A.
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra > 0;
        std::size_t j = i + 1;
        for (int k = 0; ok && k < extra; ++k, ++j) {
            if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        // A code point from 0x10000 up is outside the table, and an overlong spelling of an ASCII
        // character finds 0 in it; both become "?".
        const unsigned char b = ok && cp < 0x10000 ? table[cp] : 0;
        if (b) {
            out += static_cast<char>(b);
        } else {
            out += '?';
            exact = false;
        }
        // After a malformed sequence only its first byte is skipped, so the bytes behind it are
        // tried afresh and a good character right after a broken one is kept.
        i = ok ? j : i + 1;
    }
    return exact;
}

std::string QuoteUtf8(const std::string& name) { return QuoteIdentifier(name); }

// A value as a list entry shows it: cp1251, one line, a number with the locale's separator.
std::string EntryText(bool null, std::string_view text, bool numeric, char decimal);

}  // namespace

// Each double quote inside the name is doubled, so a"b becomes "a""b" and a quote in a name cannot
// end the identifier early.
std::string QuoteIdentifier(const std::string& name) {
    std::string s = "\"";
    for (char c : name) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

// Takes an optional sign, digits with an optional point and an optional exponent, and nothing
// around them: "-1.5e3", ".5" and "5." pass; ".", "1e", "1,5" and the empty string do not. It must
// therefore be asked before the locale's separator is put in.
bool IsSqlNumber(const std::string& v) {
    std::size_t i = 0, digits = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == v.size();
}

// Text is quoted with its apostrophes doubled, O'Neil as 'O''Neil'. A value stays bare only when
// bareNumber allows it and it is spelled as a number. The loader uses this for the SQL it shows;
// the statements it runs bind their values.
std::string SqlLiteral(const std::string& value, bool bareNumber) {
    if (bareNumber && IsSqlNumber(value)) return value;
    std::string s = "'";
    for (char c : value) {
        if (c == '\'') s += '\'';
        s += c;
    }
    return s + "'";
}

// Gathers the distinct values of the first column in the order they first appear, NULL at most
// once, and returns the number of rows walked, duplicates included: the rows a, b, a, NULL, NULL
// give 5 and a list of three. On failure the list is empty and the result is -1.
long long RunListQuery(IConnection& connection, const SqlText& sql, DbValueList& list, std::string& error) {
    list.clear();
    error.clear();
    long long rows = 0;
    bool nullSeen = false;
    // The entries already listed, by hash: open addressing over indices into list (+1; 0 is a
    // free slot), so a million values cost a flat table of 4-byte slots beside the list itself.
    std::vector<std::uint32_t> slots(1024, 0);
    std::size_t used = 0;
    const std::hash<std::string_view> hasher;
    // The size is a power of two (1024, then doubled), so the mask wraps the probe round the
    // table. The search needs a free slot to end, which the half-full limit below provides.
    auto place = [](std::vector<std::uint32_t>& table, std::size_t hash, std::uint32_t entry) {
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at] != 0) at = (at + 1) & mask;
        table[at] = entry;
    };
    const bool ok = connection.Run(
        sql.Text, sql.Params,
        [&](const std::vector<DbValue>& row) {
            ++rows;
            // A row without columns counts as an empty text, not as NULL.
            static const DbValue kNoColumn{};
            const DbValue& v = row.empty() ? kNoColumn : row[0];
            if (v.Null) {
                if (!nullSeen) list.AddNull();
                nullSeen = true;
                return true;
            }
            // The hash only says where to start looking; entries are compared by their full text,
            // so two values with the same hash are both listed.
            const std::size_t hash = hasher(v.Text);
            const std::size_t mask = slots.size() - 1;
            for (std::size_t at = hash & mask; slots[at] != 0; at = (at + 1) & mask) {
                const std::size_t listed = slots[at] - 1;
                if (!list.IsNull(listed) && list.Text(listed) == v.Text) return true;
            }
            list.Add(v.Text);
            // The table stays at most half full: the 513th distinct text makes 1026 > 1024, and
            // all entries are placed again in 2048 slots. The new value is already in list, so the
            // rebuild enters it too. used counts texts alone, as NULL takes no slot.
            if (++used * 2 > slots.size()) {
                std::vector<std::uint32_t> grown(slots.size() * 2, 0);
                for (std::uint32_t e = 1; e <= static_cast<std::uint32_t>(list.size()); ++e)
                    if (!list.IsNull(e - 1)) place(grown, hasher(list.Text(e - 1)), e);
                slots = std::move(grown);
            } else {
                place(slots, hash, static_cast<std::uint32_t>(list.size()));
            }
            return true;
        },
        error);
    // The table is done with before the list is trimmed, so the two never add up.
    std::vector<std::uint32_t>().swap(slots);
    // Rows handed over before the failure are dropped, so that no caller takes a partial list for
    // the whole.
    if (!ok) {
        list.clear();
        return -1;
    }
    list.Trim();
    return rows;
}

// The same query for callers that want plain DbValue entries. After a failure compact is empty, so
// list is empty too and the -1 is passed on.
long long RunListQuery(IConnection& connection, const SqlText& sql, std::vector<DbValue>& list, std::string& error) {
    DbValueList compact;
    const long long rows = RunListQuery(connection, sql, compact, error);
    list.clear();
    list.reserve(compact.size());
    for (std::size_t i = 0; i < compact.size(); ++i) list.push_back(compact[i]);
    return rows;
}

// Keeps the first row and counts them all: the callback goes on returning true, since false would
// end the walk and the count with it. 0 means that there was no row, -1 that the statement failed;
// first is empty in both cases.
long long RunScalarQuery(IConnection& connection, const SqlText& sql, std::vector<DbValue>& first, std::string& error) {
    first.clear();
    error.clear();
    long long rows = 0;
    const bool ok = connection.Run(
        sql.Text, sql.Params,
        [&](const std::vector<DbValue>& row) {
            if (rows++ == 0) first = row;
            return true;
        },
        error);
    if (!ok) {
        first.clear();
        return -1;
    }
    return rows;
}

// An exact spelling wins; without one, a name that AnsiSameText accepts must be the only such
// name. For "name", the list "Name", "NAME" gives -1, while "Name", "name" gives 1. The index
// counts in names as passed, skipped entries included.
int MatchName(const std::string& name, const std::vector<std::string>& names) {
    int exact = -1, folded = -1, foldedCount = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string cp;
        // A name cp1251 cannot spell is no knowledge base's name.
        if (!common::Utf8ToCp1251(names[i], cp)) continue;
        if (cp == name) exact = static_cast<int>(i);
        else if (common::AnsiSameText(cp, name)) {
            folded = static_cast<int>(i);
            ++foldedCount;
        }
    }
    if (exact >= 0) return exact;
    return foldedCount == 1 ? folded : -1;
}

const std::string& NullEntryText() {
    static const std::string text = "(нет значения)"_cp;
    return text;
}

namespace {

// Only a text that is a number, in a numeric slot, has its point changed: 1.5 shows as 1,5 where
// decimal is a comma, while 1.2.3 stays as it is.
std::string EntryText(bool null, std::string_view text, bool numeric, char decimal) {
    if (null) return NullEntryText();
    std::string out;
    ToCp1251(text, out);
    // One entry, one line.
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    if (numeric && IsSqlNumber(out)) std::replace(out.begin(), out.end(), '.', decimal);
    return out;
}

}  // namespace

TFrameLoader::TFrameLoader(ShellState& state, IConnector& connector) : state_(state), connector_(connector) {}

TFrameLoader::~TFrameLoader() { DiscardLoaded(); }

// Also 0 until both the source and the frame are known, so loops bounded by it never reach SS or
// KS through a null pointer.
int TFrameLoader::ParamCount() const {
    if (!source_ || !frame_) return 0;
    // The two frames are expected to match slot for slot; extra slots on either side are no
    // parameters.
    return std::min(source_->Slots.Count(), frame_->Slots.Count());
}

// Slot j of the source, which says where a value comes from; KS gives slot j of the knowledge base
// frame, which says where it goes. j must be below ParamCount().
TSlot& TFrameLoader::SS(int j) const { return *source_->Slots.Items(j); }
TSlot& TFrameLoader::KS(int j) const { return *frame_->Slots.Items(j); }
// A source slot with values names a column by the first of them; one without values is read
// through the SQL expression in its Question.
bool TFrameLoader::ByValue(int j) const { return !SS(j).Values.empty(); }

// The user picks a value only for a symbolic column parameter whose frame slot has values of its
// own.
bool TFrameLoader::Choosable(int j) const {
    return SS(j).SlotType == stSymbolic && ByValue(j) && !KS(j).Values.empty();
}

// For an expression this is the alias that AppendColumn gives it.
std::string TFrameLoader::ColumnName(int j) const { return ByValue(j) ? SS(j).Values.front() : SS(j).Name.str(); }

// Adds one parameter to the shown select list. MoveTo calls it once per step, so ColumnList covers
// the parameters 0 to ParamIndex, the same range Button2Click puts into the statement it runs.
void TFrameLoader::AppendColumn(int j) {
    std::string& list = DBInfo.ColumnList;
    if (!list.empty()) list += ",";
    // An expression stays bare: between double quotes it would name a column.
    if (ByValue(j)) list += QuoteIdentifier(SS(j).Values.front());
    else list += SS(j).Question + " AS " + QuoteIdentifier(SS(j).Name);
}

// The pending slot has its name and type from the frame, not from the source. Take fills it and
// adds it to the loaded frame; one left unfilled is replaced at the next step.
void TFrameLoader::NewLoadedSlot(int j) {
    loadedSlot_ = state_.NewSlot();
    loadedSlot_->Name = KS(j).Name;
    loadedSlot_->SlotType = KS(j).SlotType;
}

// Makes j the current parameter. The steps must go one by one from 0, since each appends its
// column to ColumnList: a skipped or repeated j would put the shown SELECT out of step with the
// one run.
void TFrameLoader::MoveTo(int j) {
    ParamIndex = j;
    AppendColumn(j);
    NewLoadedSlot(j);
    screen_.Edit1 = SS(j).Name;
    state_.CurrentSlot = &SS(j);
}

// The raised ListVersion marks a new list even when its entries read the same as before.
void TFrameLoader::SetList(ListEntries entries) {
    screen_.ListBox1 = std::move(entries);
    ++screen_.ListVersion;
}

// Ends the choosing: with offering_ off ListBox1DblClick ignores clicks, and the text put into
// Edit1 does the same for Edit1Click.
void TFrameLoader::AllSeen() {
    offering_ = false;
    screen_.Edit1 = AllSeenText();
    if (!screen_.ListBox1.empty()) SetList({});
}

// Text that is not a number is left alone even in a numeric slot, so its points are not taken for
// decimal ones.
std::string TFrameLoader::Localized(int j, const std::string& raw) const {
    if (KS(j).SlotType != stNumeric || !IsSqlNumber(raw)) return raw;
    std::string v = raw;
    std::replace(v.begin(), v.end(), '.', state_.Locale.DecimalSeparator);
    return v;
}

// The conversion here only finds out whether a character was lost, for replaced_; EntryText makes
// the text that is shown.
std::string TFrameLoader::Display(int j, const DbValue& v) {
    if (!v.Null && !ToCp1251(v.Text, scratch_)) replaced_ = true;
    return EntryText(v.Null, v.Text, KS(j).SlotType == stNumeric, state_.Locale.DecimalSeparator);
}

// False means that the slot gets no fact: silently for NULL, after a message for a text with a
// line break or a zero byte. value is empty then.
bool TFrameLoader::FactValue(int j, const DbValue& v, std::string& value) {
    value.clear();
    // NULL is no value: the slot stays unknown.
    if (v.Null) return false;
    if (HasBreak(v.Text)) {
        state_.UI.ShowMessage("Значение параметра "_cp + SS(j).Name +
                              " содержит перевод строки или нулевой знак, которых файл фактов не может хранить: "
                              "оно не стало фактом"_cp);
        return false;
    }
    ToCp1251(v.Text, value);
    value = Localized(j, value);
    return true;
}

// Remembers the value the request asked for; the wanted name may be the source slot's or the frame
// slot's. A later match overwrites an earlier one.
void TFrameLoader::NoteWanted(int j, const std::string& value) {
    if (value.empty()) return;
    if (!common::AnsiSameText(SS(j).Name, DBInfo.WantedSlot) && !common::AnsiSameText(KS(j).Name, DBInfo.WantedSlot))
        return;
    DBInfo.ResultValue = (KS(j).SlotType == stNumeric ? std::string(kNumberMarker) : std::string()) + value;
}

void TFrameLoader::ShowSql(const std::string& shown, long long rows) {
    screen_.Edit4 = shown;
    screen_.Edit3 = std::to_string(rows);
}

// Stops the loader until the next FormShow: blocked_ turns away Prepare, ListBox1DblClick and
// Button2Click. The result is always false, so that a caller can report and leave in one return.
bool TFrameLoader::Refuse(const std::string& message) {
    blocked_ = true;
    stopped_ = true;
    offering_ = false;
    screen_.Edit3 = "-1";
    if (!screen_.ListBox1.empty()) SetList({});
    state_.UI.ShowMessage(message);
    return false;
}

// Unlike Refuse this leaves blocked_ alone, so reading can be tried again. An interrupted query is
// recognised by the exact text of its reason and only noted in Status, without a message.
bool TFrameLoader::QueryFailed(const std::string& shown, const std::string& reason) {
    offering_ = false;
    stopped_ = true;
    ShowSql(shown, -1);
    if (!screen_.ListBox1.empty()) SetList({});
    // With the broken connection dropped, the next Connect opens a new one.
    if (connection_ && connection_->Broken()) connection_.reset();
    if (reason == "запрос прерван пользователем"_cp) {
        screen_.Status = "Запрос прерван пользователем"_cp;
        return false;
    }
    state_.UI.ShowMessage("Запрос к базе данных "_cp + source_->Parent + " не выполнен.\nSQL: "_cp + shown +
                          "\nПричина: "_cp + reason);
    return false;
}

// Checks every expression up front, so that a refused one blocks the loader before FormShow sends
// a query. Column parameters keep an empty entry in parsed_, which lets the parameter's number
// serve as the index.
bool TFrameLoader::ParseExpressions() {
    parsed_.assign(static_cast<std::size_t>(ParamCount()), ParsedExpression{});
    for (int j = 0; j < ParamCount(); ++j) {
        if (ByValue(j)) continue;
        std::string why;
        if (!ParseSqlExpression(SS(j).Question, parsed_[static_cast<std::size_t>(j)], why))
            return Refuse("Выражение слота "_cp + SS(j).Name + " источника "_cp + source_->Name +
                          " не допускается: "_cp + why + ".\nВыражение: "_cp + SS(j).Question);
    }
    return true;
}

// Keeps a working connection and replaces a missing or broken one. A failure sets stopped_ but not
// blocked_, so a later click can try again.
bool TFrameLoader::Connect() {
    if (connection_ && !connection_->Broken()) return true;
    connection_.reset();
    std::string error;
    connection_ = connector_.Open(source_->Parent, state_.KBFileName, error, waiter_);
    if (connection_) {
        dialect_ = connection_->Kind();
        return true;
    }
    screen_.Edit3 = "-1";
    offering_ = false;
    stopped_ = true;
    if (error == "подключение прервано пользователем"_cp) {
        screen_.Status = "Подключение прервано пользователем"_cp;
        return false;
    }
    state_.UI.ShowMessage("Нет соединения с базой данных "_cp + source_->Parent + ".\nПричина: "_cp + error);
    return false;
}

// Matches the knowledge base's names against the catalogue and leaves runTable_ and run_ for the
// statements that run. Table and column names get there in the database's own spelling, quoted.
// The work is done once per Open, but Connect is called even when it is done, since the connection
// may have been lost in between.
bool TFrameLoader::Prepare() {
    if (blocked_) return false;
    if (!Connect()) return false;
    if (prepared_) return true;
    std::string error;
    std::vector<TableEntry> tables;
    if (!connection_->Tables(tables, error)) return QueryFailed("(список таблиц)"_cp, error);
    // A bare name is a table of the session's own schemas; "s.t" names schema s.
    const std::string& wanted = DBInfo.TableName;
    std::vector<std::string> names;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].Visible) {
            names.push_back(tables[i].Name);
            // names holds only the visible tables, so at leads from an index in names back to the
            // one in tables.
            at.push_back(i);
        }
    int found = MatchName(wanted, names);
    int table = found >= 0 ? static_cast<int>(at[static_cast<std::size_t>(found)]) : -1;
    const std::size_t dot = wanted.find('.');
    // Tried only after the whole name has failed, so a visible table whose own name holds a dot
    // comes first. The split is at the first dot: a.b.c is table b.c of schema a.
    if (table < 0 && dot != std::string::npos) {
        std::vector<std::string> schemas;
        for (const TableEntry& t : tables) schemas.push_back(t.Schema);
        const std::string schema = wanted.substr(0, dot), name = wanted.substr(dot + 1);
        for (std::size_t i = 0; i < tables.size() && table < 0; ++i) {
            std::string s, n;
            if (!common::Utf8ToCp1251(tables[i].Schema, s) || !common::Utf8ToCp1251(tables[i].Name, n)) continue;
            if (common::AnsiSameText(s, schema) && common::AnsiSameText(n, name)) table = static_cast<int>(i);
        }
    }
    if (table < 0)
        return Refuse("Таблица "_cp + (wanted.empty() ? "(не задана)"_cp : wanted) + " не найдена в базе данных "_cp +
                      source_->Parent + ": источник "_cp + source_->Name + " не загружается"_cp);
    const TableEntry& entry = tables[static_cast<std::size_t>(table)];
    // The schema is written out where there is one, so the statement does not depend on the
    // session's search path.
    runTable_ = (entry.Schema.empty() ? std::string() : QuoteUtf8(entry.Schema) + ".") + QuoteUtf8(entry.Name);
    std::vector<std::string> columns;
    if (!connection_->Columns(entry, columns, error)) return QueryFailed("(столбцы таблицы "_cp + wanted + ")", error);

    // Begun afresh each time: the pieces below are appended, and an earlier attempt may have
    // stopped half-way.
    run_.assign(static_cast<std::size_t>(ParamCount()), RunColumn{});
    // Turns a name into the quoted spelling of a listed column; false when none fits, or several
    // do and none exactly.
    auto column = [&](const std::string& name, std::string& sql) {
        const int c = MatchName(name, columns);
        if (c < 0) return false;
        sql = QuoteUtf8(columns[static_cast<std::size_t>(c)]);
        return true;
    };
    for (int j = 0; j < ParamCount(); ++j) {
        RunColumn& r = run_[static_cast<std::size_t>(j)];
        if (ByValue(j)) {
            if (!column(SS(j).Values.front(), r.Sql))
                return Refuse("Столбец "_cp + SS(j).Values.front() + " слота "_cp + SS(j).Name +
                              " не найден в таблице "_cp + wanted + " базы данных "_cp + source_->Parent);
            continue;
        }
        for (const SqlPiece& p : parsed_[static_cast<std::size_t>(j)].Pieces) {
            switch (p.What) {
            case SqlPiece::Kind::Sql: r.Sql += p.Value; break;
            case SqlPiece::Kind::Text:
                // A text inside an expression is bound like any other value. Params keeps the
                // order of the "?" marks, which Button2Click relies on when it joins the lists.
                r.Sql += "?";
                r.Params.push_back(ToUtf8(p.Value));
                break;
            case SqlPiece::Kind::Column: {
                std::string name;
                if (!column(p.Value, name))
                    return Refuse("Выражение слота "_cp + SS(j).Name + " источника "_cp + source_->Name +
                                  " не допускается: имя "_cp + p.Value + " - не столбец таблицы "_cp + wanted +
                                  ".\nВыражение: "_cp + SS(j).Question);
                r.Sql += name;
                break;
            }
            }
        }
    }
    // Set last, so that after a failure on the way the next call starts over.
    prepared_ = true;
    return true;
}

// OfferList and Button2Click ask this before each statement that reads data. When the question
// itself fails it can be asked again later, while a session that can write blocks the loader.
bool TFrameLoader::SessionReadOnly(const std::string& shown) {
    std::string error;
    bool readOnly = false;
    if (!connection_->ReadOnly(readOnly, error)) return QueryFailed(shown, error);
    if (readOnly) return true;
    return Refuse("База данных "_cp + source_->Parent + " открыта не только для чтения; запрос не выполнен.\nSQL: "_cp +
                  shown + "\nПричина: "_cp + error);
}

// Puts the same conditions behind both heads: Shown takes them from WhereClause with the values
// written in, Text builds them from conditions_ with the values in Params. Only Sql is used of a
// run_ entry, which is enough because choices are made on plain columns, whose own Params are
// empty.
SqlText TFrameLoader::WhereSql(const std::string& shownHead, const std::string& runHead) const {
    SqlText sql;
    if (conditions_.empty()) {
        // No choice yet: without a condition the statement has no WHERE at all.
        sql.Shown = shownHead + " ";
        sql.Text = runHead;
        return sql;
    }
    sql.Shown = shownHead + " WHERE " + DBInfo.WhereClause;
    sql.Text = runHead + " WHERE ";
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        if (i) sql.Text += " AND ";
        const Condition& c = conditions_[i];
        const std::string& column = run_[static_cast<std::size_t>(c.Param)].Sql;
        if (c.Value.Null) {
            // In SQL nothing equals NULL, so a comparison with a bound value would find none of
            // these rows.
            sql.Text += column + " IS NULL";
        } else if (dialect_ == Dialect::SQLite) {
            // SQLite converts a bound text for comparison only in a column of a declared type;
            // in an untyped column or a view's computed one, a number or a blob equals only a
            // number or a blob, so the value is also compared as what it was read from.
            sql.Text += "(" + column + "=?";
            // Each "?" needs its own entry, in the order of the marks: a text such as 5 is bound
            // three times, one that is no number twice. AND binds tighter than OR, so each typeof
            // test guards its own comparison, and the outer parentheses keep the ORs together when
            // the next condition is joined on.
            sql.Params.push_back(c.Value.Text);
            if (IsSqlNumber(c.Value.Text)) {
                sql.Text += " OR typeof(" + column + ") IN ('integer', 'real') AND " + column + "=CAST(? AS NUMERIC)";
                sql.Params.push_back(c.Value.Text);
            }
            sql.Text += " OR typeof(" + column + ")='blob' AND " + column + "=CAST(? AS BLOB))";
            sql.Params.push_back(c.Value.Text);
        } else {
            sql.Text += column + "=?";
            sql.Params.push_back(c.Value.Text);
        }
    }
    return sql;
}

// j must be a column parameter: an expression's own bound texts are not added here.
SqlText TFrameLoader::ListSql(int j) const {
    return WhereSql("SELECT " + QuoteIdentifier(ColumnName(j)) + " FROM " + DBInfo.TableName,
                    "SELECT " + run_[static_cast<std::size_t>(j)].Sql + " FROM " + runTable_);
}

void TFrameLoader::ShowValues() {
    // Every value is looked at once for characters cp1251 lacks; the entries' texts are made
    // only when read.
    const DbValueList& list = DBInfo.ValueList;
    // One lost character is enough for the note in the status line, so the scan stops at the
    // first.
    for (std::size_t i = 0; i < list.size() && !replaced_; ++i)
        if (!list.IsNull(i) && !ToCp1251(list.Text(i), scratch_)) replaced_ = true;
    const bool numeric = KS(ParamIndex).SlotType == stNumeric;
    const char decimal = state_.Locale.DecimalSeparator;
    // The type and the separator are captured by value, because the entries are formatted later,
    // when ParamIndex may have moved on.
    SetList(ListEntries(list, [numeric, decimal](const DbValueList& values, std::size_t i) {
        return EntryText(values.IsNull(i), values.Text(i), numeric, decimal);
    }));
    columnsShown_ = false;
}

// Reads the current parameter's values into ValueList and shows them; false means that the failure
// is reported and stopped_ is set. Whether the user may choose from the list is left to the
// caller, who sets offering_.
bool TFrameLoader::OfferList(const SqlText& sql) {
    std::string error;
    replaced_ = false;
    if (!SessionReadOnly(sql.Shown)) return false;
    const long long rows = RunListQuery(*connection_, sql, DBInfo.ValueList, error);
    if (rows < 0) return QueryFailed(sql.Shown, error);
    ShowSql(sql.Shown, rows);
    ShowValues();
    if (replaced_)
        screen_.Status = "Знаки, которых нет в кодировке Windows-1251, показаны как \"?\"; значение выбирается таким, "
                         "каким его хранит база данных"_cp;
    return true;
}

// Settles the current parameter with one entry of ValueList: the pending slot is filled and joins
// the loaded frame, and filled_ keeps Button2Click from reading the parameter again. For NULL, or
// a text that cannot be a fact, the slot is dropped and only the line in Memo1 shows the value.
void TFrameLoader::Take(int index) {
    const DbValue raw = DBInfo.ValueList[static_cast<std::size_t>(index)];
    const std::string shown = Display(ParamIndex, raw);
    std::string value;
    if (loadedSlot_ && FactValue(ParamIndex, raw, value)) {
        loadedSlot_->Values.assign(1, value);
        loaded_->Slots.Add(std::move(loadedSlot_));
        NoteWanted(ParamIndex, value);
    }
    loadedSlot_.reset();
    filled_[static_cast<std::size_t>(ParamIndex)] = true;
    if (ParamIndex < static_cast<int>(screen_.Memo1.size()))
        screen_.Memo1[static_cast<std::size_t>(ParamIndex)] += "  =  " + shown;
}

// Walks on from the parameter just settled. A single value is taken without asking; several stop
// the walk for the user if the parameter is choosable and not the last; otherwise the walk goes
// on. A value taken here adds no condition, so the lists are narrowed by the user's own choices
// alone.
void TFrameLoader::ContinueAfterChoice() {
    DBInfo.ValueList.clear();
    while (!IsLast(ParamIndex)) {
        MoveTo(ParamIndex + 1);
        // An expression has no list to choose from; Button2Click reads it.
        if (!ByValue(ParamIndex)) continue;
        const SqlText sql = ListSql(ParamIndex);
        DBInfo.ValueSql = sql.Shown;
        // A failed query stops here: the parameters after it are not guessed at.
        if (!OfferList(sql)) return;
        if (DBInfo.ValueList.size() == 1) {
            Take(0);
        } else if (DBInfo.ValueList.size() >= 2 && Choosable(ParamIndex) && !IsLast(ParamIndex)) {
            offering_ = true;
            return;
        }
    }
}

// The state must forget the frame before it is deleted, or CurrentFrame would point at freed
// memory. After Button3Click owned_ is empty, so a confirmed frame is left alone.
void TFrameLoader::DiscardLoaded() {
    if (owned_) {
        if (state_.CurrentFrame == owned_.get()) state_.ForgetCurrent();
        owned_.reset();
    }
    loaded_ = nullptr;
    loadedSlot_.reset();
}

// False when the knowledge base has no source of the requested name; nothing is changed then.
bool TFrameLoader::Open(const DatabaseRequest& request) {
    int si = -1;
    if (!state_.KnowledgeBase.Sources.Find(request.FrameName, si)) return false;
    DBInfo.SourceIndex = si;
    source_ = state_.KnowledgeBase.Sources.Items(si);
    DBInfo.WantedSlot = request.SlotName;
    screen_.Edit5 = request.FrameName;
    screen_.Edit6 = request.SlotName;
    screen_.Closed = false;
    // Each opening reads the catalogue afresh: the knowledge base or the database may have changed.
    connection_.reset();
    prepared_ = false;
    FormShow();
    return true;
}

void TFrameLoader::ShowRequest(const DatabaseRequest& request) {
    // The version is carried over the cleared screen and raised, so that the emptied list counts
    // as a new one too.
    const unsigned version = screen_.ListVersion + 1;
    screen_ = LoaderScreen{};
    screen_.ListVersion = version;
    screen_.Edit5 = request.FrameName;
    screen_.Edit6 = request.SlotName;
}

// Starts the request over from the first parameter. Button4Click comes here as well, so the
// connection and prepared_ are left as they are; Open resets them beforehand.
void TFrameLoader::FormShow() {
    screen_.Button4Enabled = true;
    screen_.Button2Enabled = true;
    DBInfo.TableName.clear();
    DBInfo.DataSql.clear();
    DBInfo.ValueSql.clear();
    DBInfo.WhereClause.clear();
    DBInfo.ResultValue.clear();
    DBInfo.ColumnList.clear();
    DBInfo.ValueList.clear();
    conditions_.clear();
    offering_ = false;
    columnsShown_ = false;
    blocked_ = false;
    stopped_ = false;
    screen_.Status.clear();

    DiscardLoaded();
    // The frame is owned here until Button3Click hands it over; loaded_ is a plain pointer to the
    // same frame.
    owned_ = state_.NewFrame();
    owned_->Kind = fkFact;
    owned_->Name = screen_.Edit5;
    loaded_ = owned_.get();
    state_.CurrentFrame = loaded_;
    confirmed_ = false;

    if (!screen_.ListBox1.empty()) SetList({});
    screen_.Memo1.clear();
    screen_.Edit1.clear();
    screen_.Edit2.clear();
    screen_.Edit3.clear();
    screen_.Edit4.clear();
    filled_.clear();
    frame_ = nullptr;
    int fi = -1;
    if (!source_ || !state_.KnowledgeBase.Frames.Find(screen_.Edit5, fi)) {
        DBInfo.FrameIndex = -1;
        AllSeen();
        return;
    }
    DBInfo.FrameIndex = fi;
    frame_ = state_.KnowledgeBase.Frames.Items(fi);

    int ai = -1, ti = -1;
    // The table's name is the first value of the slot "table" in the frame that the source's
    // Parent names; Connect opens the database by that same name. Without such a value TableName
    // stays empty and Prepare refuses.
    if (frame_->Kind == fkClass && state_.KnowledgeBase.Frames.Find(source_->Parent, ai)) {
        const TFrame* alias = state_.KnowledgeBase.Frames.Items(ai);
        if (alias->Slots.Find("table", ti) && !alias->Slots.Items(ti)->Values.empty())
            DBInfo.TableName = alias->Slots.Items(ti)->Values.front();
    }

    for (const auto& s : frame_->Slots) screen_.Memo1.push_back(s->Name + " :");
    screen_.Edit2 = frame_->Name;
    // One flag per parameter, while Memo1 has a line for every slot of the frame and may be
    // longer.
    filled_.assign(static_cast<std::size_t>(ParamCount()), false);
    if (ParamCount() == 0) {
        AllSeen();
        return;
    }

    ParamIndex = 0;
    MoveTo(0);
    // Must come before Prepare, which builds the columns from parsed_.
    if (!ParseExpressions()) return;
    while (!Choosable(ParamIndex) && !IsLast(ParamIndex)) MoveTo(ParamIndex + 1);
    // When no parameter before the last is choosable, no list is read at all: the walk has reached
    // the end, and the values are left to Button2Click.
    if (!IsLast(ParamIndex)) {
        if (!Prepare()) return;
        const SqlText sql = ListSql(ParamIndex);
        DBInfo.ValueSql = sql.Shown;
        if (!OfferList(sql)) return;
        if (DBInfo.ValueList.size() == 1) {
            Take(0);
            ContinueAfterChoice();
            // AllSeen would otherwise report a walk that broke off as finished.
            if (stopped_) return;
        } else if (DBInfo.ValueList.size() >= 2) {
            offering_ = true;
        }
    }
    if (IsLast(ParamIndex)) AllSeen();
}

// Takes the user's choice and narrows the later statements by it. While the column texts are
// shown, index would not point into ValueList, so columnsShown_ turns the click away.
void TFrameLoader::ListBox1DblClick(int index) {
    // A confirmed frame belongs to the fact base: it is not changed behind the fact file's back.
    if (!offering_ || confirmed_ || columnsShown_ || blocked_ || index < 0 ||
        index >= static_cast<int>(DBInfo.ValueList.size()))
        return;
    offering_ = false;
    stopped_ = false;
    screen_.Status.clear();
    // Copied before the walk goes on, since ContinueAfterChoice clears ValueList.
    const DbValue raw = DBInfo.ValueList[static_cast<std::size_t>(index)];
    Take(index);
    const int j = ParamIndex;
    // conditions_ and WhereClause must grow together: WhereSql runs the first and shows the
    // second, and both have to hold the same choices in the same order.
    conditions_.push_back({j, raw});
    if (!DBInfo.WhereClause.empty()) DBInfo.WhereClause += " AND ";
    DBInfo.WhereClause += QuoteIdentifier(ColumnName(j));
    if (raw.Null) {
        DBInfo.WhereClause += " IS NULL";
    } else {
        // The condition shown writes the value as the list shows it; the one run binds the
        // database's own text.
        std::string shown;
        ToCp1251(raw.Text, shown);
        // A number is shown without quotes only when the frame's slot is not symbolic, so 5 reads
        // as =5 for a numeric slot and as ='5' for a symbolic one.
        const bool bare = KS(j).SlotType != stSymbolic && IsSqlNumber(raw.Text);
        DBInfo.WhereClause += "=" + SqlLiteral(shown, bare);
    }
    ContinueAfterChoice();
    if (stopped_) return;
    if (IsLast(ParamIndex)) AllSeen();
}

void TFrameLoader::Edit1Click() {
    // The column texts of the current parameter; a second click brings its values back.
    if (columnsShown_) {
        ShowValues();
        return;
    }
    // There is nothing to show before a frame is found, or once the parameters have all been seen.
    if (!frame_ || ParamCount() == 0 || screen_.Edit1 == AllSeenText()) return;
    SetList(std::vector<std::string>(SS(ParamIndex).Values));
    columnsShown_ = true;
}

// Reads the parameters up to the current one from the first row that meets the choices, and fills
// those still empty. Further rows only count towards the number in Edit3.
void TFrameLoader::Button2Click() {
    if (!screen_.Button2Enabled || !loaded_ || ParamCount() == 0 || blocked_) return;
    screen_.Status.clear();
    std::string runList;
    std::vector<std::string> params;
    if (!Prepare()) return;
    for (int j = 0; j <= ParamIndex; ++j) {
        if (j) runList += kUtf8Sep;
        const RunColumn& r = run_[static_cast<std::size_t>(j)];
        runList += r.Sql;
        params.insert(params.end(), r.Params.begin(), r.Params.end());
    }
    SqlText sql = WhereSql("SELECT " + DBInfo.ColumnList + " FROM " + DBInfo.TableName,
                           "SELECT " + runList + " FROM " + runTable_);
    // The select list stands before WHERE, so its bound texts must come first. With an expression
    // that binds x and a chosen value 5 on SQLite, the order is x, 5, 5, 5.
    params.insert(params.end(), sql.Params.begin(), sql.Params.end());
    sql.Params = std::move(params);
    DBInfo.DataSql = sql.Shown;
    screen_.Edit4 = DBInfo.DataSql;
    if (!SessionReadOnly(sql.Shown)) return;
    std::vector<DbValue> row;
    std::string error;
    // One statement reads every parameter: the row is the same for all of them.
    const long long rows = RunScalarQuery(*connection_, sql, row, error);
    if (rows < 0) {
        QueryFailed(sql.Shown, error);
        return;
    }
    ShowSql(DBInfo.DataSql, rows);
    if (rows == 0) return;
    for (int j = 0; j <= ParamIndex && j < static_cast<int>(row.size()); ++j) {
        // A parameter is read once; the parameter that waits for the user's choice is not read.
        if (filled_[static_cast<std::size_t>(j)] || (j == ParamIndex && offering_)) continue;
        const DbValue& v = row[static_cast<std::size_t>(j)];
        // Marked even when the value is NULL or cannot be a fact, so a second click neither
        // repeats the message nor lengthens the line in Memo1.
        filled_[static_cast<std::size_t>(j)] = true;
        DBInfo.FieldValue.clear();
        if (FactValue(j, v, DBInfo.FieldValue)) {
            std::unique_ptr<TSlot> slot = state_.NewSlot();
            slot->Name = KS(j).Name;
            slot->SlotType = KS(j).SlotType;
            slot->Values.assign(1, DBInfo.FieldValue);
            loaded_->Slots.Add(std::move(slot));
            NoteWanted(j, DBInfo.FieldValue);
        }
        screen_.Memo1[static_cast<std::size_t>(j)] += " = " + Display(j, v);
    }
}

// Hands the loaded frame to the fact base, once: with owned_ moved away and the three buttons off,
// later clicks cannot add it again, read into it or discard it.
void TFrameLoader::Button3Click() {
    if (!screen_.Button3Enabled || !owned_) return;
    if (owned_->Slots.Count() == 0) {
        // Nothing chosen or read: the fact base stays as it is.
        screen_.Status = "Нет выбранных или прочитанных значений: факты не изменены"_cp;
        return;
    }
    state_.FactBase.Facts.Add(std::move(owned_));
    confirmed_ = true;
    screen_.Button3Enabled = false;
    screen_.Button4Enabled = false;
    screen_.Button2Enabled = false;
    // The fact base file mirrors every change of the fact base.
    try {
        state_.FactBase.MarkChanged();
        // The confirmed frame is on file while the window still shows it.
        state_.FactBase.FlushFacts();
    } catch (const common::RunTimeError& e) {
        // Nothing is undone here: after a failed write the frame still counts as confirmed.
        state_.UI.ShowError(e.Message());
    }
}

// Drops what was chosen or read and starts over, on the same connection and with the names Prepare
// has already matched.
void TFrameLoader::Button4Click() {
    if (!screen_.Button4Enabled) return;
    DiscardLoaded();
    FormShow();
}

void TFrameLoader::Button1Click() {
    // Made ready for the next opening, as FormShow enables only the other two buttons.
    screen_.Button3Enabled = true;
    screen_.Closed = true;
    // The window's connection ends with it.
    connection_.reset();
    // A confirmed frame belongs to the fact base now, which may delete it later.
    if (confirmed_) loaded_ = nullptr;
}

// False ends the loop in RunFrameLoader: the window was closed already, or this choice has closed
// it.
bool TFrameLoader::Apply(const LoaderChoice& choice) {
    if (screen_.Closed) return false;
    switch (choice.Action) {
    case LoaderChoice::Kind::Choose: ListBox1DblClick(choice.Index); break;
    case LoaderChoice::Kind::ShowColumns: Edit1Click(); break;
    case LoaderChoice::Kind::Read: Button2Click(); break;
    case LoaderChoice::Kind::Ok: Button3Click(); break;
    case LoaderChoice::Kind::Cancel: Button4Click(); break;
    case LoaderChoice::Kind::Close: Button1Click(); break;
    }
    return !screen_.Closed;
}

// Value stays empty, and Numeric is not set, when the wanted slot got no value.
DatabaseResult TFrameLoader::Result() const {
    DatabaseResult r;
    r.Unavailable = false;
    const std::string marker = kNumberMarker;
    if (DBInfo.ResultValue.compare(0, marker.size(), marker) == 0) {
        r.Numeric = true;
        r.Value = DBInfo.ResultValue.substr(marker.size());
    } else {
        r.Value = DBInfo.ResultValue;
    }
    return r;
}

// Carries a request from opening to closing: show the screen, wait for one choice, apply it, and
// begin again until the window is closed. If no source has the requested name, no window is shown
// and the result is empty.
DatabaseResult RunFrameLoader(TFrameLoader& loader, const DatabaseRequest& request, ILoaderWindow& window) {
    if (!loader.Open(request)) {
        DatabaseResult none;
        none.Unavailable = false;
        return none;
    }
    for (;;) {
        window.Show(loader.Screen());
        std::optional<LoaderChoice> choice = window.NextChoice(loader.Screen());
        // No choice is treated like closing the window, so the connection is ended on this way out
        // as well.
        if (!choice) {
            loader.Button1Click();
            break;
        }
        if (!loader.Apply(*choice)) break;
    }
    return loader.Result();
}

}  // namespace vornik::db
