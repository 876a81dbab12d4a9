#pragma once
// The database frame loader below its window: the user narrows a table down to one record by
// choosing values of a frame's parameters one after the other, the rest of the record is read,
// and the new fact frame joins the fact base on "OK". The loader keeps what its window shows
// in a LoaderScreen; a front end shows that screen and hands the user's actions to Apply.
// Invariants: the frame being built is owned here until "OK" hands it to the fact base, and
// CurrentFrame is pointed elsewhere before it is destroyed; every value sent to the database is
// a bound parameter, while the SQL texts shown write the values in as literals.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/db/Database.h"
#include "shell/model/ShellState.h"
#include "shell/model/ShellUI.h"

namespace vornik::db {

// One SQL statement twice: Shown with the values written in (as the user reads it), Text with
// a "?" for each entry of Params (as it is run).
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

// Distinct values of column in the rows of sql, in first-seen order, into list (emptied
// first). The number of rows walked, or -1 when anything fails (error then says why and the
// list is empty).
long long RunListQuery(IConnector& connector, const std::string& kbFileName, const std::string& databaseName,
                       const SqlText& sql, const std::string& column, std::vector<std::string>& list,
                       std::string& error);
// The same, taking only the first row's value of column into output (empty with no row or on
// failure).
long long RunScalarQuery(IConnector& connector, const std::string& kbFileName, const std::string& databaseName,
                         const SqlText& sql, const std::string& column, std::string& output, std::string& error);

// The loader's working record.
struct TDB {
    std::vector<std::string> ValueList;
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
    std::vector<std::string> ListBox1;  // values offered
    std::vector<std::string> Memo1;     // one line per slot of the frame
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
    ~TFrameLoader();
    TFrameLoader(const TFrameLoader&) = delete;
    TFrameLoader& operator=(const TFrameLoader&) = delete;

    TDB DBInfo;
    int ParamIndex = 0;

    // Opens the window for the request: false (nothing shown) when no source description has
    // the frame's name.
    bool Open(const DatabaseRequest& request);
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
        std::string Column;
        std::string Value;
        bool Bare = false;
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
    void OfferList(const SqlText& sql);
    SqlText WhereSql(const std::string& head) const;
    void ShowSql(const std::string& shown, long long rows, const std::string& error);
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
    std::vector<std::string> raw_;    // ValueList as the database wrote it
    std::vector<Condition> conditions_;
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
