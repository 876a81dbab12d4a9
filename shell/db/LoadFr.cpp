// The loader's steps follow its window's events; every SQL text is built twice, once to show
// (values written in) and once to run (values bound), from the same pieces.
#include "shell/db/LoadFr.h"

#include <algorithm>
#include <unordered_set>

#include "common/cp1251.h"
#include "common/error.h"

using namespace common::literals;

namespace vornik::db {

namespace {

// Builds a fact frame from one database record. A source frame and a knowledge base frame are
// walked in step, with ParamIndex as the position in both; a value the user picks becomes a
// condition of the later queries, and the remaining columns are read on request. Open has to come
// first, because it sets the source frame and resets the working state through FormShow.
// RunFrameLoader then shows the screen and passes choices to Apply until the window closes, and
// Result hands over the value found for the wanted slot.
constexpr const char* kNumberMarker = "(number)";

// The text is also a state mark: Edit1Click compares Edit1 with it to learn that no parameter is
// current.
const std::string& AllSeenText() {
    static const std::string text = "Все параметры просмотрены"_cp;
    return text;
}

// Letter case is ignored, since a database may report a column in another case than the knowledge
// base writes it. The first match wins; -1 means none.
int FindColumn(const std::vector<std::string>& columns, const std::string& column) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (common::AnsiSameText(columns[i], column)) return static_cast<int>(i);
    return -1;
}

std::string NoColumn(const std::string& column) { return "в ответе нет столбца "_cp + column; }

}  // namespace

// For example, a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
    std::string s = "\"";
    for (char c : name) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

// Digits are counted on both sides of the point together, so "5." and ".5" pass while "." and "-"
// do not. An exponent needs a digit of its own: "1e3" passes, "1e" fails. The whole text must be
// used up, so "12 " and "3,5" are refused.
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

// A value that does not read as a number is quoted even when bareNumber is set. For example, it's
// becomes 'it''s'.
std::string SqlLiteral(const std::string& value, bool bareNumber) {
    if (bareNumber && IsSqlNumber(value)) return value;
    std::string s = "'";
    for (char c : value) {
        if (c == '\'') s += '\'';
        s += c;
    }
    return s + "'";
}

// The result counts rows, not list entries: rows a, b, a give the list a, b and the result 3. The
// connection lives for this one call.
long long RunListQuery(IConnector& connector, const std::string& kbFileName, const std::string& databaseName,
                       const SqlText& sql, const std::string& column, std::vector<std::string>& list,
                       std::string& error) {
    list.clear();
    error.clear();
    std::unique_ptr<IConnection> connection = connector.Open(databaseName, kbFileName, error);
    if (!connection) return -1;
    long long rows = 0;
    // -2 means that no row has come yet, -1 that the column is missing. A result without rows
    // stays at -2 and so returns 0 instead of an error.
    int index = -2;
    std::unordered_set<std::string> seen;
    const bool ok = connection->Run(
        sql.Text, sql.Params,
        [&](const std::vector<std::string>& columns, const std::vector<std::string>& values) {
            if (index == -2) index = FindColumn(columns, column);
            ++rows;
            if (index < 0) return;
            const std::string& v = values[static_cast<std::size_t>(index)];
            if (seen.insert(v).second) list.push_back(v);
        },
        error);
    // The missing column is reported only after a successful run, so the database's own reason is
    // not overwritten.
    if (ok && index == -1) error = NoColumn(column);
    if (!ok || index == -1) {
        // A statement may fail after some rows have arrived; a partial list must not be offered.
        list.clear();
        return -1;
    }
    return rows;
}

long long RunScalarQuery(IConnector& connector, const std::string& kbFileName, const std::string& databaseName,
                         const SqlText& sql, const std::string& column, std::string& output, std::string& error) {
    output.clear();
    error.clear();
    std::unique_ptr<IConnection> connection = connector.Open(databaseName, kbFileName, error);
    if (!connection) return -1;
    long long rows = 0;
    int index = -2;
    const bool ok = connection->Run(
        sql.Text, sql.Params,
        [&](const std::vector<std::string>& columns, const std::vector<std::string>& values) {
            if (index == -2) index = FindColumn(columns, column);
            // Later rows are still walked, because the caller shows their number; only the first
            // one supplies the value.
            if (rows++ == 0 && index >= 0) output = values[static_cast<std::size_t>(index)];
        },
        error);
    if (ok && index == -1) error = NoColumn(column);
    if (!ok || index == -1) {
        output.clear();
        return -1;
    }
    return rows;
}

TFrameLoader::TFrameLoader(ShellState& state, IConnector& connector) : state_(state), connector_(connector) {}

// An unconfirmed frame dies with the loader, so the shared state must stop pointing at it first.
TFrameLoader::~TFrameLoader() { DiscardLoaded(); }

int TFrameLoader::ParamCount() const {
    if (!source_ || !frame_) return 0;
    // The two frames are expected to match slot for slot; extra slots on either side are no
    // parameters.
    return std::min(source_->Slots.Count(), frame_->Slots.Count());
}

TSlot& TFrameLoader::SS(int j) const { return *source_->Slots.Items(j); }
TSlot& TFrameLoader::KS(int j) const { return *frame_->Slots.Items(j); }
// A source slot with values names its column by the first of them; one without values carries an
// expression in Question.
bool TFrameLoader::ByValue(int j) const { return !SS(j).Values.empty(); }

// The user can be asked only about a symbolic source slot that names a column and whose
// counterpart in the knowledge base frame lists values.
bool TFrameLoader::Choosable(int j) const {
    return SS(j).SlotType == stSymbolic && ByValue(j) && !KS(j).Values.empty();
}

// Has to agree with the names AppendColumn gives the select list, because the query functions find
// a column in the result by this name.
std::string TFrameLoader::ColumnName(int j) const { return ByValue(j) ? SS(j).Values.front() : SS(j).Name; }

// A slot with the value CITY adds "CITY"; a slot named Total with the question A+B adds A+B AS
// "Total".
void TFrameLoader::AppendColumn(int j) {
    std::string& list = DBInfo.ColumnList;
    if (!list.empty()) list += ",";
    // An expression stays bare: between double quotes it would name a column.
    if (ByValue(j)) list += QuoteIdentifier(SS(j).Values.front());
    else list += SS(j).Question + " AS " + QuoteIdentifier(SS(j).Name);
}

// Replaces a slot that was prepared for the previous parameter and got no value, so skipped
// parameters leave nothing in the frame.
void TFrameLoader::NewLoadedSlot(int j) {
    loadedSlot_ = state_.NewSlot();
    loadedSlot_->Name = KS(j).Name;
    loadedSlot_->SlotType = KS(j).SlotType;
}

// Must run once per parameter and in order: every call appends to the select list, and a second
// visit would put the column there twice.
void TFrameLoader::MoveTo(int j) {
    ParamIndex = j;
    AppendColumn(j);
    NewLoadedSlot(j);
    screen_.Edit1 = SS(j).Name;
    state_.CurrentSlot = &SS(j);
}

void TFrameLoader::AllSeen() {
    offering_ = false;
    screen_.Edit1 = AllSeenText();
    screen_.ListBox1.clear();
}

// With a comma as the locale's separator "3.5" becomes "3,5". A text that is no SQL number, or a
// slot that is not numeric, is left as it came.
std::string TFrameLoader::Localized(int j, const std::string& raw) const {
    if (KS(j).SlotType != stNumeric || !IsSqlNumber(raw)) return raw;
    std::string v = raw;
    std::replace(v.begin(), v.end(), '.', state_.Locale.DecimalSeparator);
    return v;
}

// The wanted name may be that of either frame's slot. An empty value is ignored and so does not
// erase an earlier result. A numeric slot gets the marker in front, "(number)12", which Result
// takes off again.
void TFrameLoader::NoteWanted(int j, const std::string& value) {
    if (value.empty()) return;
    if (!common::AnsiSameText(SS(j).Name, DBInfo.WantedSlot) && !common::AnsiSameText(KS(j).Name, DBInfo.WantedSlot))
        return;
    DBInfo.ResultValue = (KS(j).SlotType == stNumeric ? std::string(kNumberMarker) : std::string()) + value;
}

void TFrameLoader::ShowSql(const std::string& shown, long long rows, const std::string& error) {
    screen_.Edit4 = error.empty() ? shown : shown + "   Ошибка: "_cp + error;
    screen_.Edit3 = std::to_string(rows);
}

// Shown comes from WhereClause and Text from conditions_, so the two must grow together, as they
// do in ListBox1DblClick. A condition on CITY with the value X shows as "CITY"='X' and runs as
// "CITY"=? with X in Params; the parameters follow the order of the question marks.
SqlText TFrameLoader::WhereSql(const std::string& head) const {
    SqlText sql;
    if (conditions_.empty()) {
        // No choice yet: without a condition the statement has no WHERE at all.
        sql.Shown = sql.Text = head + " ";
        return sql;
    }
    sql.Shown = head + " WHERE " + DBInfo.WhereClause;
    sql.Text = head + " WHERE ";
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        if (i) sql.Text += " AND ";
        sql.Text += QuoteIdentifier(conditions_[i].Column) + "=?";
        sql.Params.push_back(conditions_[i].Value);
    }
    return sql;
}

// Keeps raw_ and ValueList parallel: entry i of one is the database's form of entry i of the
// other, which ListBox1DblClick relies on. After a failed query both are empty, so nothing can be
// offered.
void TFrameLoader::OfferList(const SqlText& sql) {
    std::string error;
    const long long rows = RunListQuery(connector_, state_.KBFileName, source_->Parent, sql, ColumnName(ParamIndex),
                                        raw_, error);
    DBInfo.ValueList.clear();
    for (const std::string& v : raw_) DBInfo.ValueList.push_back(Localized(ParamIndex, v));
    ShowSql(sql.Shown, rows, error);
    screen_.ListBox1 = DBInfo.ValueList;
    columnsShown_ = false;
}

// The index must lie within ValueList. No condition is added here: a value taken because it was
// the only one is shared by all rows of that query, so a condition on it would narrow nothing.
void TFrameLoader::Take(int index) {
    const std::string& v = DBInfo.ValueList[static_cast<std::size_t>(index)];
    // Adding the slot moves it out and leaves loadedSlot_ null until MoveTo prepares the next one.
    if (loadedSlot_) {
        loadedSlot_->Values.assign(1, v);
        loaded_->Slots.Add(std::move(loadedSlot_));
    }
    filled_[static_cast<std::size_t>(ParamIndex)] = true;
    if (ParamIndex < static_cast<int>(screen_.Memo1.size()))
        screen_.Memo1[static_cast<std::size_t>(ParamIndex)] += "  =  " + v;
    NoteWanted(ParamIndex, v);
}

// Walks forward until the user has to decide or the last parameter is reached. Expressions are
// passed over, a single value is taken without asking, and two or more stop the walk if the
// parameter is choosable. Parameters passed without a value are left to Button2Click. The caller
// then checks for the last parameter and calls AllSeen.
void TFrameLoader::ContinueAfterChoice() {
    DBInfo.ValueList.clear();
    raw_.clear();
    while (!IsLast(ParamIndex)) {
        MoveTo(ParamIndex + 1);
        if (!ByValue(ParamIndex)) continue;
        const SqlText sql = WhereSql("SELECT " + QuoteIdentifier(ColumnName(ParamIndex)) + " FROM " + DBInfo.TableName);
        DBInfo.ValueSql = sql.Shown;
        OfferList(sql);
        if (DBInfo.ValueList.size() == 1) {
            // The last parameter is not offered even with several values, as no later parameter is
            // left to narrow.
            Take(0);
        } else if (DBInfo.ValueList.size() >= 2 && Choosable(ParamIndex) && !IsLast(ParamIndex)) {
            offering_ = true;
            return;
        }
    }
}

// After "OK" owned_ is already empty, so the confirmed frame stays untouched in the fact base and
// only the pointer to it is dropped.
void TFrameLoader::DiscardLoaded() {
    if (owned_) {
        if (state_.CurrentFrame == owned_.get()) state_.ForgetCurrent();
        owned_.reset();
    }
    loaded_ = nullptr;
    loadedSlot_.reset();
}

// An unknown frame name returns before anything is changed. The fields set here must precede
// FormShow, which reads source_ and Edit5.
bool TFrameLoader::Open(const DatabaseRequest& request) {
    int si = -1;
    if (!state_.KnowledgeBase.Sources.Find(request.FrameName, si)) return false;
    DBInfo.SourceIndex = si;
    source_ = state_.KnowledgeBase.Sources.Items(si);
    DBInfo.WantedSlot = request.SlotName;
    screen_.Edit5 = request.FrameName;
    screen_.Edit6 = request.SlotName;
    screen_.Closed = false;
    FormShow();
    return true;
}

// Starts the loader over for the frame named in Edit5: clears the working record, creates an empty
// fact frame and moves to the first parameter worth asking about. Serves both a new opening and
// "Отмена". Button3Enabled is not touched here; Button1Click restores it.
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
    raw_.clear();
    conditions_.clear();
    offering_ = false;
    columnsShown_ = false;

    // The old frame goes before its successor is made, while CurrentFrame can still be compared
    // with it.
    DiscardLoaded();
    owned_ = state_.NewFrame();
    owned_->Kind = fkFact;
    owned_->Name = screen_.Edit5;
    loaded_ = owned_.get();
    state_.CurrentFrame = loaded_;
    confirmed_ = false;

    screen_.ListBox1.clear();
    screen_.Memo1.clear();
    screen_.Edit1.clear();
    screen_.Edit2.clear();
    screen_.Edit3.clear();
    screen_.Edit4.clear();
    filled_.clear();
    frame_ = nullptr;
    int fi = -1;
    // Without a knowledge base frame there are no parameters to walk, so the screen goes straight
    // to its final state.
    if (!source_ || !state_.KnowledgeBase.Frames.Find(screen_.Edit5, fi)) {
        DBInfo.FrameIndex = -1;
        AllSeen();
        return;
    }
    DBInfo.FrameIndex = fi;
    frame_ = state_.KnowledgeBase.Frames.Items(fi);

    int ai = -1, ti = -1;
    // The source's Parent serves twice: as the frame whose "table" slot names the table, and as
    // the database name given to the connector.
    if (frame_->Kind == fkClass && state_.KnowledgeBase.Frames.Find(source_->Parent, ai)) {
        const TFrame* alias = state_.KnowledgeBase.Frames.Items(ai);
        if (alias->Slots.Find("table", ti) && !alias->Slots.Items(ti)->Values.empty())
            DBInfo.TableName = alias->Slots.Items(ti)->Values.front();
    }

    for (const auto& s : frame_->Slots) screen_.Memo1.push_back(s->Name + " :");
    screen_.Edit2 = frame_->Name;
    filled_.assign(static_cast<std::size_t>(ParamCount()), false);
    if (ParamCount() == 0) {
        AllSeen();
        return;
    }

    ParamIndex = 0;
    // Parameters passed on the way to the first choosable one still enter the select list. If 0
    // and 1 are expressions and 2 is choosable with more behind it, the walk stops at 2 with three
    // columns collected.
    MoveTo(0);
    while (!Choosable(ParamIndex) && !IsLast(ParamIndex)) MoveTo(ParamIndex + 1);
    if (!IsLast(ParamIndex)) {
        const SqlText sql = WhereSql("SELECT " + QuoteIdentifier(ColumnName(ParamIndex)) + " FROM " + DBInfo.TableName);
        DBInfo.ValueSql = sql.Shown;
        OfferList(sql);
        // One value needs no question. With none, because the table is empty or the query failed,
        // nothing is offered and the screen shows the row count and any error.
        if (DBInfo.ValueList.size() == 1) {
            Take(0);
            ContinueAfterChoice();
        } else if (DBInfo.ValueList.size() >= 2) {
            offering_ = true;
        }
    }
    if (IsLast(ParamIndex)) AllSeen();
}

// Puts the picked value into the frame and makes it a condition for the queries that follow.
// Clicks are ignored while the list box shows column texts, since its indexes do not belong to
// ValueList then.
void TFrameLoader::ListBox1DblClick(int index) {
    // A confirmed frame belongs to the fact base: it is not changed behind the fact file's back.
    if (!offering_ || confirmed_ || columnsShown_ || index < 0 || index >= static_cast<int>(DBInfo.ValueList.size())) return;
    // Cleared before the walk goes on, because ContinueAfterChoice sets it again when it stops at
    // the next question.
    offering_ = false;
    const std::string raw = raw_[static_cast<std::size_t>(index)];
    Take(index);
    // Conditions use the database's own form: a value displayed as "3,5" is compared as 3.5. Only
    // a slot that is not symbolic shows it without quotes.
    const bool bare = KS(ParamIndex).SlotType != stSymbolic && IsSqlNumber(raw);
    const std::string column = ColumnName(ParamIndex);
    conditions_.push_back({column, raw, bare});
    if (!DBInfo.WhereClause.empty()) DBInfo.WhereClause += " AND ";
    DBInfo.WhereClause += QuoteIdentifier(column) + "=" + SqlLiteral(raw, bare);
    ContinueAfterChoice();
    if (IsLast(ParamIndex)) AllSeen();
}

void TFrameLoader::Edit1Click() {
    // The column texts of the current parameter; a second click brings its values back.
    if (columnsShown_) {
        screen_.ListBox1 = DBInfo.ValueList;
        columnsShown_ = false;
        return;
    }
    if (!frame_ || ParamCount() == 0 || screen_.Edit1 == AllSeenText()) return;
    screen_.ListBox1 = SS(ParamIndex).Values;
    columnsShown_ = true;
}

// Runs the same statement once for every parameter still unfilled and takes that parameter's
// column from the first row. With ParamIndex 3 waiting for a choice and only 0 filled, it reads 1
// and 2. Edit3 and Edit4 end up showing the outcome of the last of these queries.
void TFrameLoader::Button2Click() {
    if (!screen_.Button2Enabled || !loaded_) return;
    const SqlText sql = WhereSql("SELECT " + DBInfo.ColumnList + " FROM " + DBInfo.TableName);
    DBInfo.DataSql = sql.Shown;
    screen_.Edit4 = DBInfo.DataSql;
    for (int j = 0; j < ParamCount(); ++j) {
        // A parameter is read once; columns not yet in the select list and the parameter that
        // waits for the user's choice are not read.
        if (filled_[static_cast<std::size_t>(j)] || j > ParamIndex || (j == ParamIndex && offering_)) continue;
        std::string error;
        const long long rows = RunScalarQuery(connector_, state_.KBFileName, source_->Parent, sql, ColumnName(j),
                                              DBInfo.FieldValue, error);
        ShowSql(DBInfo.DataSql, rows, error);
        // No row (0) and a failure (-1) both leave the parameter unfilled, so another click tries
        // it again.
        if (rows <= 0) continue;
        DBInfo.FieldValue = Localized(j, DBInfo.FieldValue);
        std::unique_ptr<TSlot> slot = state_.NewSlot();
        slot->Name = KS(j).Name;
        slot->SlotType = KS(j).SlotType;
        slot->Values.assign(1, DBInfo.FieldValue);
        loaded_->Slots.Add(std::move(slot));
        filled_[static_cast<std::size_t>(j)] = true;
        screen_.Memo1[static_cast<std::size_t>(j)] += " = " + DBInfo.FieldValue;
        NoteWanted(j, DBInfo.FieldValue);
    }
}

// Hands the frame to the fact base. Emptying owned_ makes a second "OK" do nothing, while loaded_
// keeps pointing at the frame for the open window.
void TFrameLoader::Button3Click() {
    if (!screen_.Button3Enabled || !owned_) return;
    state_.FactBase.Facts.Add(std::move(owned_));
    // Set before the file is written: if saving fails the error is shown, but the frame remains in
    // the fact base and stays closed to changes.
    confirmed_ = true;
    screen_.Button3Enabled = false;
    screen_.Button4Enabled = false;
    screen_.Button2Enabled = false;
    // The fact base file mirrors every change of the fact base.
    try {
        state_.FactBase.SaveFacts();
        // The confirmed frame is on file while the window still shows it.
        state_.FactBase.FlushFacts();
    } catch (const common::RunTimeError& e) {
        state_.UI.ShowError(e.Message());
    }
}

// Disabled after "OK", so starting over concerns only a frame that is still owned here.
void TFrameLoader::Button4Click() {
    if (!screen_.Button4Enabled) return;
    DiscardLoaded();
    FormShow();
}

// Closing without "OK" keeps the unfinished frame until the next opening or the loader's end
// discards it.
void TFrameLoader::Button1Click() {
    screen_.Button3Enabled = true;
    screen_.Closed = true;
    // A confirmed frame belongs to the fact base now, which may delete it later.
    if (confirmed_) loaded_ = nullptr;
}

// Once the window is closed, actions are dropped without effect until Open clears Closed again.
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

// "(number)12" gives Numeric with the value "12"; a text without the marker passes unchanged, and
// an empty one means that no value was found.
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

// A request without a source description returns an empty result without showing the window.
// Otherwise the screen is shown again before each choice, so the user sees what the last action
// did.
DatabaseResult RunFrameLoader(TFrameLoader& loader, const DatabaseRequest& request, ILoaderWindow& window) {
    if (!loader.Open(request)) {
        DatabaseResult none;
        none.Unavailable = false;
        return none;
    }
    for (;;) {
        window.Show(loader.Screen());
        std::optional<LoaderChoice> choice = window.NextChoice(loader.Screen());
        if (!choice) {
            // Running out of choices closes the window the same way as the user's own "Закрыть",
            // including the release of a confirmed frame.
            loader.Button1Click();
            break;
        }
        if (!loader.Apply(*choice)) break;
    }
    return loader.Result();
}

}  // namespace vornik::db
