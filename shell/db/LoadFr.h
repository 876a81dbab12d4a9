// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database frame loader below its window: the user narrows a table down to one record by
// choosing values of a frame's parameters one after the other, the rest of the record is read,
// and the new fact frame joins the fact base on "OK". The loader keeps what its window shows
// in a LoaderScreen; a front end shows that screen and hands the user's actions to Apply.
// Invariants: the frame being built is owned here until "OK" hands it to the fact base, and
// CurrentFrame is pointed elsewhere before it is destroyed; nothing the knowledge base writes
// reaches the database as SQL: table and column names are matched against the database's own
// catalogue and quoted as it spells them, expressions are parsed and written anew, and every
// value is a bound parameter, while the SQL texts shown write the values in as literals.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/db/Database.h"
#include "shell/db/SqlExpression.h"
#include "shell/model/ShellState.h"
#include "shell/model/ShellUI.h"

namespace vornik::db {

// One SQL statement twice: Shown with the values written in and the knowledge base's names (as
// the user reads it, cp1251), Text with the database's names and a "?" for each entry of Params
// (as it is run, UTF-8).
struct SqlText {
    std::string Shown;
    std::string Text;
    std::vector<std::string> Params;
};

// Column, table and expression texts come from the knowledge base; identifiers are written
// between double quotes with an inner double quote doubled.
std::string QuoteIdentifier(const std::string& name);
// A value in SQL: between single quotes with every single quote doubled, or bare when asked
// for and it reads as a number ("12", "-3.5", "1e3").
std::string SqlLiteral(const std::string& value, bool bareNumber);
// Sign, digits, one '.' and an exponent: the form SQL accepts bare.
bool IsSqlNumber(const std::string& value);

// A list of values held compactly: a million of them cost their texts in one buffer and an
// offset apiece, not a string object each. NULL is at most one entry, without text. Copies
// share the entries (a window shows the list the loader read without copying it); an entry
// added to a shared list leaves the other copies as they were.
class DbValueList {
public:
    std::size_t size() const { return data_ ? data_->Ends.size() : 0; }
    bool empty() const { return size() == 0; }
    bool IsNull(std::size_t i) const { return data_ && i == data_->Null; }
    std::string_view Text(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : data_->Ends[i - 1];
        return std::string_view(data_->Texts).substr(begin, data_->Ends[i] - begin);
    }
    DbValue operator[](std::size_t i) const { return DbValue{std::string(Text(i)), IsNull(i)}; }
    void Add(std::string_view text) {
        Data& d = Own();
        d.Texts += text;
        d.Ends.push_back(d.Texts.size());
    }
    void AddNull() {
        Data& d = Own();
        d.Null = d.Ends.size();
        d.Ends.push_back(d.Texts.size());
    }
    // Emptied; its memory goes with the last copy.
    void clear() { data_.reset(); }
    // The buffers trimmed to what the list holds, once it is complete.
    void Trim() {
        if (!data_) return;
        data_->Texts.shrink_to_fit();
        data_->Ends.shrink_to_fit();
    }

private:
    struct Data {
        std::string Texts;
        std::vector<std::size_t> Ends;  // where each entry's text ends in Texts
        std::size_t Null = static_cast<std::size_t>(-1);
    };
    Data& Own() {
        if (!data_) data_ = std::make_shared<Data>();
        else if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
        return *data_;
    }
    std::shared_ptr<Data> data_;
};

// The entries of a list box: texts of their own, or a list of database values whose texts
// are made only when an entry is read (a view asks for the rows it paints), so a million
// values are neither copied nor converted as a whole.
class ListEntries {
public:
    using Render = std::function<std::string(const DbValueList&, std::size_t)>;
    ListEntries() = default;
    ListEntries(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    ListEntries(std::initializer_list<std::string> texts) : texts_(texts) {}
    ListEntries(DbValueList values, Render render) : values_(std::move(values)), render_(std::move(render)) {}
    std::size_t size() const { return render_ ? values_.size() : texts_.size(); }
    bool empty() const { return size() == 0; }
    std::string operator[](std::size_t i) const { return render_ ? render_(values_, i) : texts_[i]; }
    void clear() { *this = ListEntries{}; }
    // Every entry, for short lists.
    operator std::vector<std::string>() const {
        if (!render_) return texts_;
        std::vector<std::string> all;
        all.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) all.push_back((*this)[i]);
        return all;
    }

private:
    std::vector<std::string> texts_;
    DbValueList values_;
    Render render_;
};

// The distinct values of the first column of the rows of sql, in the order of their first
// row, into list (emptied first); NULL is one entry of its own. The number of rows walked, or
// -1 when anything fails (error then says why and the list is empty).
long long RunListQuery(IConnection& connection, const SqlText& sql, DbValueList& list, std::string& error);
// The same list as one DbValue per entry.
long long RunListQuery(IConnection& connection, const SqlText& sql, std::vector<DbValue>& list, std::string& error);
// The first row's values of sql into row (empty with no row or on failure); rows as above.
long long RunScalarQuery(IConnection& connection, const SqlText& sql, std::vector<DbValue>& row, std::string& error);

// A name of the knowledge base (cp1251) among the database's names (UTF-8), ignoring case by the
// code page's rules: the one spelled exactly so, else the only one that differs in case. -1
// when none or several match.
int MatchName(const std::string& name, const std::vector<std::string>& names);

// The entry "(нет значения)" that stands for NULL in a list of values.
const std::string& NullEntryText();

// The loader's working record.
struct TDB {
    DbValueList ValueList;  // as the database gave them; ListBox1 shows them
    std::string TableName;
    std::string ColumnList;
    std::string DataSql;
    std::string WhereClause;
    std::string ValueSql;
    std::string FieldValue;
    std::string WantedSlot;
    std::string ResultValue;  // with the numeric marker for a numeric slot; empty for none
    std::int32_t FrameIndex = -1;
    std::int32_t SourceIndex = -1;
};

// What the loader window shows, under its controls' names.
struct LoaderScreen {
    std::string Edit1;                  // current parameter, or "Все параметры просмотрены"
    std::string Edit2;                  // the knowledge base frame
    std::string Edit3;                  // rows read by the last query, -1 after a failure
    std::string Edit4;                  // the last SQL text, and the database's reason when it failed
    std::string Edit5;                  // frame asked for
    std::string Edit6;                  // slot asked for
    ListEntries ListBox1;               // values offered
    std::vector<std::string> Memo1;     // one line per slot of the frame
    std::string Status;                 // a note on the last step (replaced characters, nothing to add)
    unsigned ListVersion = 0;           // changes whenever ListBox1 does
    bool Button2Enabled = true;         // "Читать параметры из БД"
    bool Button3Enabled = true;         // "OK"
    bool Button4Enabled = true;         // "Отмена"
    bool Closed = false;
};

// The user's actions in the window.
struct LoaderChoice {
    enum class Kind : std::uint8_t {
        Choose,       // double-click on ListBox1 entry Index
        ShowColumns,  // click on Edit1
        Read,         // "Читать параметры из БД"
        Ok,           // "OK"
        Cancel,       // "Отмена"
        Close,        // "Закрыть"
    };
    Kind Action = Kind::Close;
    int Index = -1;
};

class TFrameLoader {
public:
    TFrameLoader(ShellState& state, IConnector& connector);
    // Where the window waits for statements; null blocks until each ends.
    void SetWaiter(IWaiter* waiter) { waiter_ = waiter; }
    ~TFrameLoader();
    TFrameLoader(const TFrameLoader&) = delete;
    TFrameLoader& operator=(const TFrameLoader&) = delete;

    TDB DBInfo;
    int ParamIndex = 0;

    // Opens the window for the request: false (nothing shown) when no source description has
    // the frame's name.
    bool Open(const DatabaseRequest& request);
    // What the window shows before an opening's first statements have run: the request alone.
    void ShowRequest(const DatabaseRequest& request);
    // One action of the user; false once the window is closed.
    bool Apply(const LoaderChoice& choice);
    const LoaderScreen& Screen() const { return screen_; }
    // What the loader leaves for derivation once the window is closed.
    DatabaseResult Result() const;
    // The frame being built (null before the first opening and after "OK" was closed).
    const TFrame* LoadedFrame() const { return loaded_; }

    // "Очистка базы данных": the parameter list is emptied and the next opening starts at the
    // first parameter.
    void ClearParameters() {
        screen_.Memo1.clear();
        ParamIndex = 0;
    }

    // The window's events.
    void FormShow();
    void ListBox1DblClick(int index);
    void Edit1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button1Click();

private:
    struct Condition {
        int Param = -1;
        DbValue Value;
    };
    // How a parameter's column is written in the SQL that runs.
    struct RunColumn {
        std::string Sql;                  // UTF-8
        std::vector<std::string> Params;  // its text literals, bound
    };

    int ParamCount() const;
    bool IsLast(int j) const { return j + 1 >= ParamCount(); }
    TSlot& SS(int j) const;
    TSlot& KS(int j) const;
    bool ByValue(int j) const;
    bool Choosable(int j) const;
    std::string ColumnName(int j) const;  // as the result names it
    void AppendColumn(int j);
    void NewLoadedSlot(int j);
    void MoveTo(int j);
    void Take(int index);
    void ContinueAfterChoice();
    void AllSeen();
    bool OfferList(const SqlText& sql);
    SqlText WhereSql(const std::string& shownHead, const std::string& runHead) const;
    SqlText ListSql(int j) const;
    void ShowSql(const std::string& shown, long long rows);
    // Parses every expression of the source: a refusal needs no query.
    bool ParseExpressions();
    // The connection of this opening, and the table's and columns' names in the database.
    bool Connect();
    bool Prepare();
    bool Refuse(const std::string& message);
    bool QueryFailed(const std::string& shown, const std::string& reason);
    bool SessionReadOnly(const std::string& shown);
    std::string Display(int j, const DbValue& v);
    bool FactValue(int j, const DbValue& v, std::string& value);
    void SetList(ListEntries entries);
    void ShowValues();
    void NoteWanted(int j, const std::string& value);
    // A database text as the user's locale writes it for a numeric slot.
    std::string Localized(int j, const std::string& raw) const;
    void DiscardLoaded();

    ShellState& state_;
    IConnector& connector_;
    LoaderScreen screen_;
    TFrame* source_ = nullptr;
    TFrame* frame_ = nullptr;
    std::unique_ptr<TFrame> owned_;   // the frame being built, until "OK"
    TFrame* loaded_ = nullptr;        // owned_, or the fact frame it became
    std::unique_ptr<TSlot> loadedSlot_;
    std::vector<bool> filled_;        // parameters that already have a value in the frame
    std::vector<Condition> conditions_;
    IWaiter* waiter_ = nullptr;
    std::unique_ptr<IConnection> connection_;  // one per opening of the window
    std::vector<ParsedExpression> parsed_;     // per parameter given by an expression
    std::vector<RunColumn> run_;               // per parameter, once prepared
    std::string runTable_;
    Dialect dialect_ = Dialect::Other;         // of the connection the statements are written for
    bool prepared_ = false;
    bool blocked_ = false;                     // refused: nothing more is queried
    bool stopped_ = false;                     // the last step failed: narrowing stopped there
    bool replaced_ = false;                    // some value shown has replaced characters
    std::string scratch_;                      // a value converted only to see whether cp1251 holds it
    bool offering_ = false;           // the current parameter waits for the user's choice
    bool columnsShown_ = false;       // ListBox1 shows the column texts (Edit1 was clicked)
    bool confirmed_ = false;
};

// Runs the loader for one request with a window that shows screens and returns choices; a
// window without more choices closes the loader.
class ILoaderWindow {
public:
    virtual ~ILoaderWindow() = default;
    virtual void Show(const LoaderScreen& screen) = 0;
    virtual std::optional<LoaderChoice> NextChoice(const LoaderScreen& screen) = 0;
};
DatabaseResult RunFrameLoader(TFrameLoader& loader, const DatabaseRequest& request, ILoaderWindow& window);

}  // namespace vornik::db
