// SPDX-License-Identifier: GPL-3.0-or-later
// The viewers driven as a user drives them: the fact base viewer's deletions, "Удалить все",
// RTF and print; the comment viewer's displays beside the value dialog and its messages; the
// fact-file command joining facts.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMovie>
#include <QVideoWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "UiTestSupport.h"
#include "common/files.h"
#include "shell/ui/CommentViewer.h"
#include "shell/ui/FactViewer.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TaskDialog.h"
#include "shell/ui/ValueDialog.h"
#include "shell/widgets/LineView.h"

#include <QDir>

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

namespace {

// The text of an RTF document as a word processor reads it: \'hh bytes in code page 1251,
// \par line ends, escaped characters; groups of the header skipped.
QString RtfText(const QByteArray& rtf) {
    // Bytes are gathered in code page 1251 and converted once at the end, so escaped and plain
    // characters take the same way out.
    std::string cp;
    // depth counts open braces; skipUntil holds the depth of the outermost group being skipped, or
    // -1 when text is being read. In {\rtf1{\fonttbl{\f0 X}}abc} the second brace sets skipUntil
    // to 2, the third leaves it at 2, and only abc reaches the result.
    int depth = 0, skipUntil = -1;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (depth > 1 && skipUntil < 0) skipUntil = depth;
            continue;
        }
        if (c == '}') {
            // Compared before depth goes down: the brace that closes the skipped group is met
            // while depth still has that group's value.
            if (depth == skipUntil) skipUntil = -1;
            --depth;
            continue;
        }
        // Placed after the brace handling, because nested groups must be counted even while their
        // text is dropped.
        if (skipUntil >= 0) continue;
        // Raw line breaks in RTF source are only layout; a line end of the text comes from \par
        // alone.
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            cp += c;
            continue;
        }
        const char n = rtf[++i];
        if (n == '\\' || n == '{' || n == '}') {
            cp += n;
        } else if (n == '\'') {
            // Two hex digits make one byte: \'e0 gives 224, the letter а in code page 1251. The
            // index then moves to the second digit, and the loop's own step leaves it.
            cp += char(rtf.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            QByteArray word;
            while (i < rtf.size() && (std::isalnum(static_cast<unsigned char>(rtf[i])) || rtf[i] == '-')) word += rtf[i++];
            // A space right after a control word belongs to the word and is swallowed. Any other
            // character is text or the next command, so the index steps back for the loop to meet
            // it again.
            if (i < rtf.size() && rtf[i] != ' ') --i;
            // The whole word is compared, so \pard adds no line end; control words other than par
            // and tab are dropped without a trace.
            if (word == "par") cp += '\n';
            if (word == "tab") cp += '\t';
        }
    }
    return ToQt(cp);
}

// A GIF of one pixel in two frames: an animation, written byte by byte.
QByteArray TwoFrameGif() {
    // The lengths are given by hand here and below because the data holds zero bytes, at which a
    // length taken from the literal would stop. Whoever edits the bytes must correct the count
    // too.
    QByteArray g("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    g.append("\xff\x00\x00\x00\x00\xff", 6);  // red, blue
    g.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (char colour : {'\x00', '\x01'}) {
        g.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
        g.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        g.append("\x02\x02", 2);
        // The two passes differ only in these bytes, which makes the frames differ while
        // everything around them is the same.
        g.append(colour == 0 ? QByteArray("\x44\x01", 2) : QByteArray("\x4c\x01", 2));
        g.append('\x00');
    }
    g.append('\x3b');
    return g;
}

}  // namespace

// QtTest runs each private slot as a test of its own. Each one builds a fresh Shell, so files and
// facts do not pass from test to test, and the exact comparisons of the message history expect it
// to hold nothing from an earlier test.
class ViewersTest : public QObject {
    Q_OBJECT
private slots:
    void factViewerDeletesLinesFramesAndAll();
    void factViewerSavesRtfAndPrints();
    void factFileCommandJoinsFacts();
    void commentKindsBesideTheValueDialog();
    void commentMessagesForMissingFiles();
    void commentBesideTheKnowledgeBaseFirstAndNamedFromTheCurrentFolder();
    void exampleClipPlaysAndGifAnimates();
    void conclusionsShowACommentAndAPrintableListing();
};

// Each deletion is followed through three places that must agree: the list on the screen, the fact
// base in memory and the .dtb file on disk.
void ViewersTest::factViewerDeletesLinesFramesAndAll() {
    Shell s;
    ShellState& st = s.shell->State;
    st.KBFileName = Cp(s.Path(QStringLiteral("kb.klb")));
    TBaseOfFacts& facts = st.FactBase;
    facts.AddFact(Cp(QStringLiteral("один")), Cp(QStringLiteral("а")), stSymbolic, Cp(QStringLiteral("да")), 100, false);
    // Three slots under one frame name make one frame of five lines, the header, the slots and
    // EndF.
    for (const char* slot : {"x", "y", "z"}) facts.AddFact(Cp(QStringLiteral("три")), slot, stNumeric, "1", 90, false);
    facts.AddFact(Cp(QStringLiteral("два")), Cp(QStringLiteral("цвет")), stSymbolic, Cp(QStringLiteral("красный")), 80, false);
    // The same frame and slot with another value is kept as a second entry instead of replacing
    // the first; the last case below depends on this.
    facts.AddFact(Cp(QStringLiteral("два")), Cp(QStringLiteral("цвет")), stSymbolic, Cp(QStringLiteral("синий")), 70, false);
    facts.MarkChanged();
    TForm5* v = s.shell->UI.Form5;
    Child<QAction>(s.shell->UI.Form1, "ViewFact")->trigger();
    QVERIFY(v->isVisible() && !v->isModal());
    QCOMPARE(v->windowTitle(), QStringLiteral("База данных"));
    // Nothing is selected yet, so the delete button is off; the remove helper checks that
    // selecting a line turns it on.
    QVERIFY(!Child<QPushButton>(v, "Button1")->isEnabled());
    QStringList lines;
    for (int i = 0; i < Child<QListWidget>(v, "TextListBox1")->count(); ++i)
        lines << Child<QListWidget>(v, "TextListBox1")->item(i)->text();
    // Every frame adds a header and EndF to its slot lines: один gives 3 lines, три 5 and два 4.
    QCOMPARE(lines.size(), 3 + 5 + 4);
    // Only the first 12 characters are compared; what the line carries after the confidence is
    // left open.
    QCOMPARE(lines.value(1).left(12), QStringLiteral("  а:(да) 100"));
    const std::string dtb = Cp(s.Path(QStringLiteral("kb.dtb")));
    // Gives the first line that begins with the text, or -1. The list is searched anew on every
    // call because each deletion shifts the rows.
    auto row = [&](const QString& text) {
        for (int i = 0; i < Child<QListWidget>(v, "TextListBox1")->count(); ++i)
            if (Child<QListWidget>(v, "TextListBox1")->item(i)->text().startsWith(text)) return i;
        return -1;
    };
    auto remove = [&](const QString& text) {
        const int r = row(text);
        QVERIFY2(r >= 0, qPrintable(text));
        Child<QListWidget>(v, "TextListBox1")->setCurrentRow(r);
        QVERIFY(Child<QPushButton>(v, "Button1")->isEnabled());
        Child<QPushButton>(v, "Button1")->click();
    };
    struct Case {
        QString line;
        int itemsRemoved;
        int factFrames;
    };
    // "EndF" nothing; a lone slot line its frame (three items); a header of three slots five
    // items; of two entries of one slot the one on the selected line.
    for (const Case& c : {Case{QStringLiteral("EndF"), 0, 3}, Case{QStringLiteral("  а:"), 3, 2},
                          Case{QStringLiteral("Frame=три"), 5, 1}, Case{QStringLiteral("  цвет:(синий)"), 1, 1}}) {
        // Counted anew in each pass, as the cases work on what the previous ones left: 12 lines
        // stay 12 after EndF, then become 9, 4 and 3.
        const int before = Child<QListWidget>(v, "TextListBox1")->count();
        remove(c.line);
        QCOMPARE(Child<QListWidget>(v, "TextListBox1")->count(), before - c.itemsRemoved);
        int frames = 0;
        // Adds one for each frame of kind fkFact, so entries of another kind would not disturb the
        // count.
        for (const auto& f : facts.Facts) frames += f->Kind == fkFact;
        QCOMPARE(frames, c.factFrames);
        std::string written;
        QVERIFY(common::ReadFileBytes(dtb, written));
        // Checked after every case, also after EndF, which removes nothing: the file must hold
        // exactly what the base in memory would write.
        QCOMPARE(written, facts.FactsText());
    }
    // Both entries share the slot name, so this shows that the deletion went by the selected line
    // and not by the slot.
    QVERIFY(row(QStringLiteral("  цвет:(красный)")) >= 0);
    QCOMPARE(row(QStringLiteral("  цвет:(синий)")), -1);

    s.shell->UI.AddSolutionLine("x");
    Child<QPushButton>(v, "Button2")->click();
    QCOMPARE(Child<QListWidget>(v, "TextListBox1")->count(), 0);
    QCOMPARE(facts.Facts.Count(), 0);
    std::string written;
    QVERIFY(common::ReadFileBytes(dtb, written));
    // The fact file is not left with its old contents: it must match what the emptied base writes.
    QCOMPARE(written, facts.FactsText());
    Child<QPushButton>(v, "Button3")->click();
    QVERIFY(!v->isVisible());
}

// Saving is tried first without a fact file and then with one; the RTF is turned back into plain
// text and compared with the fact file line by line.
void ViewersTest::factViewerSavesRtfAndPrints() {
    Shell s;
    ShellState& st = s.shell->State;
    TForm5* v = s.shell->UI.Form5;
    st.KBFileName = Cp(s.Path(QStringLiteral("med.klb")));
    // The fact file has the knowledge base's path with .klb replaced by .dtb.
    QCOMPARE(ToQt(v->FactFile()), s.Path(QStringLiteral("med.dtb")));
    // No fact file yet: said so, nothing saved.
    TMessageBox::AnswerNext(1);
    Child<QPushButton>(v, "Button5")->click();
    QCOMPARE(TMessageBox::History().size(), 1);
    QVERIFY(TMessageBox::History().value(0).contains(QStringLiteral("Не удалось открыть файл")));

    // The value holds what RTF must escape, braces and a backslash, together with Cyrillic
    // letters, so the reader above goes through both its literal and its hex branch.
    st.FactBase.AddFact(Cp(QStringLiteral("пациент")), Cp(QStringLiteral("кашель")), stSymbolic,
                        Cp(QStringLiteral("да {сухой} \\ ёлка")), 100, false);
    st.FactBase.MarkChanged();
    const QString rtf = s.Path(QStringLiteral("facts.rtf"));
    ModalScript script;
    // The step is laid down before the click, because the click does not return until the modal
    // dialog has been answered.
    script.Then([&](QWidget* w) { AcceptFile(qobject_cast<QFileDialog*>(w), rtf); });
    Child<QPushButton>(v, "Button5")->click();
    // Proves that the dialog really came up; without this a save that asked nothing would be
    // noticed only by the missing file.
    QVERIFY(script.Finished());
    QFile f(rtf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    QVERIFY(doc.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    std::vector<std::string> lines;
    QVERIFY(common::ReadTextLines(v->FactFile(), lines));
    QString expected;
    // Every line gets its own line end, the last one too, as the document closes each line with
    // \par.
    for (const std::string& l : lines) expected += ToQt(l) + QLatin1Char('\n');
    QCOMPARE(RtfText(doc), expected);
    // Guards the comparison above: two texts that both lacked the value would also be equal.
    QVERIFY(expected.contains(QStringLiteral("да {сухой} \\ ёлка")));

    const QString pdf = s.Path(QStringLiteral("facts.pdf"));
    script.Then([&](QWidget* w) {
        // The title of the file dialog carries the document's title, and the same title is looked
        // for in the finished PDF.
        QVERIFY(w->windowTitle().contains(QStringLiteral("База фактов")));
        AcceptFile(qobject_cast<QFileDialog*>(w), pdf);
    });
    Child<QPushButton>(v, "Button4")->click();
    QVERIFY(script.Finished());
    QVERIFY(IsPdfTitled(pdf, QStringLiteral("База фактов")));
}

void ViewersTest::factFileCommandJoinsFacts() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    // П.А already has the value да and no question text, so rule 1 fires without asking anyone and
    // the consultation ends with г = x at 100.
    const QString klb = s.Write(QStringLiteral("one.klb"),
                                QStringLiteral("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n  А: (да)\nEndF\n"
                                               "Rule 1\n  EQ(П.А; да)\nDo\n  =(Цель.Г; x) 100\nEndR\n"));
    f->OpenChosenFile(Cp(klb));
    // The consultation comes before the join, so that the base has facts of its own which the join
    // could lose.
    Child<QAction>(f, "LogOutput")->trigger();
    const QString other = s.Write(QStringLiteral("other.dtb"),
                                  QStringLiteral("Frame=пациент (01.01.2024,10:00:00)\n  вес(численный):(70) 100 "
                                                 "(01.01.2024,10:00:00)\nEndF\n"));
    ModalScript script;
    script.Then([&](QWidget* w) {
        // Makes sure that the command opens the form's own OpenDialog2 and not some other file
        // dialog.
        QCOMPARE(w, static_cast<QWidget*>(Child<QFileDialog>(f, "OpenDialog2")));
        AcceptFile(Child<QFileDialog>(f, "OpenDialog2"), other);
    });
    Child<QToolButton>(f, "SpeedButton2")->click();
    QVERIFY(script.Finished());
    QCOMPARE(TMessageBox::History(), QStringList());
    std::string own;
    // The file read is one.dtb, beside the base, and not the chosen other.dtb: joining adds to the
    // base's own facts.
    QVERIFY(common::ReadFileBytes(Cp(s.Path(QStringLiteral("one.dtb"))), own));
    QVERIFY2(ToQt(own).contains(QStringLiteral("вес(численный):(70)")), "joined facts saved in the base's own file");
    // The slot is written Г in the base and г in the facts, so the lower-case form has to be
    // searched for.
    QVERIFY2(ToQt(own).contains(QStringLiteral("г:(x)")), "the facts of the consultation stay");
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 1);  // no goals registered by a fact file
    QCOMPARE(s.shell->State.GoalContexts.size(), std::size_t(1));
}

// One question is asked four times with a different comment file each time; the viewer must pick
// the display that suits the file, stand beside the dialog and close with it.
void ViewersTest::commentKindsBesideTheValueDialog() {
    Shell s;
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("kb.klb")));
    // The sides differ, so that the label's size checked after the loop shows both the picture's
    // own size and the right order of width and height.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(s.Path(QStringLiteral("pic.bmp")), "BMP"));
    QFile gif(s.Path(QStringLiteral("anim.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(TwoFrameGif());
    gif.close();
    s.Write(QStringLiteral("page.htm"), QStringLiteral("<html><body><h1>Страница</h1><p>Пояснение</p></body></html>"));
    TShellWindows& ui = s.shell->UI;
    TForm6* c = ui.Form6;
    ValueQuestion q;
    q.FrameName = "f";
    q.SlotName = "s";
    q.FrameLabel = "f, s";
    q.Caption = Cp(QStringLiteral("ВЫБОР ЗНАЧЕНИЯ"));
    q.Menu = {"a", "b"};
    struct Case {
        const char* file;
        const char* display;
    };
    s.CopyExample(QStringLiteral("kartina.avi"));
    // The clip's display is made with its first clip, so each display is looked up when shown.
    QVERIFY(!c->findChild<QVideoWidget*>(QStringLiteral("Animate1")));
    for (const Case& k : {Case{"pic.bmp", "Image1"}, Case{"anim.gif", "RxGIFAnimator1"},
                          Case{"page.htm", "WebBrowser1"}, Case{"kartina.avi", "Animate1"}}) {
        q.CommentFile = k.file;
        ModalScript script;
        // The checks run inside the open dialog, since AskValue blocks until it closes and the
        // viewer is gone afterwards. The click at the end is what lets AskValue return.
        script.Then([&](QWidget*) {
            QVERIFY2(c->isVisible(), k.file);
            QVERIFY2(Child<QWidget>(c, k.display)->isVisible(), k.file);
            QCOMPARE(ui.Form4->x(), 20);
            QCOMPARE(ui.Form4->height(), c->height());
            // The dialog stands at 20 and the viewer 10 to the right of its edge: a dialog 300
            // wide puts the viewer at 330.
            QCOMPARE(c->x(), 20 + ui.Form4->width() + 10);
            Child<QPushButton>(ui.Form4, "Button2")->click();
        });
        ui.AskValue(q);
        QVERIFY(script.Finished());
        QVERIFY2(!c->isVisible(), "the viewer closes with the dialog");
    }
    // The viewer is hidden by now, but each display keeps what it last loaded, so the contents can
    // still be checked here.
    QCOMPARE(Child<QLabel>(c, "Image1")->size(), QSize(30, 20));
    QCOMPARE(c->Movie->frameCount(), 2);
    QVERIFY(Child<QTextBrowser>(c, "WebBrowser1")->toPlainText().contains(QStringLiteral("Пояснение")));
    QVERIFY(!Child<QPlainTextEdit>(c, "Memo1")->isVisible());
    QCOMPARE(TMessageBox::History(), QStringList());
    // A text comment after a page: the browser hidden with width 0.
    s.Write(QStringLiteral("note.txt"), QStringLiteral("Текст пояснения"));
    ui.ShowTextComment("note.txt");
    QVERIFY(Child<QPlainTextEdit>(c, "Memo1")->isVisible());
    QVERIFY(!Child<QTextBrowser>(c, "WebBrowser1")->isVisible());
    QCOMPARE(Child<QTextBrowser>(c, "WebBrowser1")->width(), 0);
    QCOMPARE(Child<QPlainTextEdit>(c, "Memo1")->toPlainText(), QStringLiteral("Текст пояснения"));
}

// Each call must give its own message, in this order, and none may open the viewer.
void ViewersTest::commentMessagesForMissingFiles() {
    Shell s;
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("kb.klb")));
    // This file does exist, so the first message comes from the upper-case extension and not from
    // a missing file.
    s.Write(QStringLiteral("notes.TXT"), QStringLiteral("x"));
    TMessageBox::AnswerNext(3);
    s.shell->UI.ShowTextComment("notes.TXT");  // the marker honours case
    // Several kinds may be allowed at once by joining their flags; the message still names the one
    // file asked for.
    s.shell->UI.ShowCommentFile("none.bmp", ckBitmap | ckGif | ckAvi | ckWebPage);
    s.shell->UI.ShowCommentFile("none.gif", ckGif);
    QCOMPARE(TMessageBox::History(), (QStringList{"message: Файл не найден", "message: Файл none.bmp не найден",
                                                  "message: Файл none.gif не найден"}));
    QVERIFY(!s.shell->UI.Form6->isVisible());
}

// A comment that only the current folder has is shown with its name in the caption; one beside
// the knowledge base wins over a file of the same name in the current folder.
void ViewersTest::commentBesideTheKnowledgeBaseFirstAndNamedFromTheCurrentFolder() {
    Shell s;
    // The base gets a subfolder of its own, so that its folder and the current one differ and the
    // same name can exist in both.
    QVERIFY(QDir().mkpath(s.Path(QStringLiteral("kb"))));
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("kb/kb.klb")));
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the test ends.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(s.Path(QString())));
    s.Write(QStringLiteral("note.txt"), QStringLiteral("Из текущего каталога"));
    TForm6* c = s.shell->UI.Form6;
    s.shell->UI.ShowTextComment("note.txt");
    QCOMPARE(Child<QPlainTextEdit>(c, "Memo1")->toPlainText(), QStringLiteral("Из текущего каталога"));
    QCOMPARE(c->windowTitle(), QStringLiteral("Комментарий - ./note.txt (из текущего каталога)"));
    // The same name now exists in both places. Asking for it again must find the new file, so the
    // earlier place may not be remembered, and the caption must lose its addition.
    s.Write(QStringLiteral("kb/note.txt"), QStringLiteral("Рядом с базой знаний"));
    s.shell->UI.ShowTextComment("note.txt");
    QCOMPARE(Child<QPlainTextEdit>(c, "Memo1")->toPlainText(), QStringLiteral("Рядом с базой знаний"));
    QCOMPARE(c->windowTitle(), QStringLiteral("Комментарий"));
    QDir::setCurrent(cwd);
    QCOMPARE(TMessageBox::History(), QStringList());
}

void ViewersTest::exampleClipPlaysAndGifAnimates() {
    Shell s;
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("diagnosis.klb")));
    s.CopyExample(QStringLiteral("kartina.avi"));
    s.CopyExample(QStringLiteral("ves.gif"));
    TForm6* c = s.shell->UI.Form6;
    s.shell->UI.ShowCommentFile("ves.gif", ckGif);
    QVERIFY(Child<QLabel>(c, "RxGIFAnimator1")->isVisible());
    // Only more than one frame is required, since the example's exact number of frames does not
    // matter here.
    QVERIFY(c->Movie->frameCount() > 1);
    // Three kinds are allowed, and the clip must end up in the video display with the animation
    // shown before it hidden.
    s.shell->UI.ShowCommentFile("kartina.avi", ckGif | ckAvi | ckWebPage);
    QVERIFY(Child<QVideoWidget>(c, "Animate1")->isVisible() && !Child<QLabel>(c, "RxGIFAnimator1")->isVisible());
    // Clips load asynchronously, hence the wait of up to 10 seconds. An error also ends it, so
    // that a failed load is reported at once by its own text in the next check instead of as a
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(c->Player->mediaStatus() == QMediaPlayer::LoadedMedia ||
                                 c->Player->mediaStatus() == QMediaPlayer::BufferedMedia ||
                                 c->Player->mediaStatus() == QMediaPlayer::BufferingMedia ||
                                 c->Player->mediaStatus() == QMediaPlayer::EndOfMedia ||
                                 c->Player->error() != QMediaPlayer::NoError,
                             10000);
    QCOMPARE(c->Player->errorString(), QString());
    QCOMPARE(c->Player->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(c->Player->duration() > 0);
    QCOMPARE(TMessageBox::History(), QStringList());
}

// "gr" shows its file in the comment viewer, "fr" the frame listing, whose "Печать" offers a
// PDF titled "Фрейм" when no printer is installed; both windows stay open after the search.
void ViewersTest::conclusionsShowACommentAndAPrintableListing() {
    Shell s;
    QFile gif(s.Path(QStringLiteral("anim.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    // Written before the search, because the rule's GR conclusion shows this file while the search
    // is running.
    gif.write(TwoFrameGif());
    gif.close();
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("gr.klb"),
                                 QStringLiteral("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n"
                                                "  А: (да)\nEndF\nRule 1\n  EQ(П.А; да)\nDo\n"
                                                "  GR(П.А; anim.gif) 100\n  FR(П.А; П) 100\n  =(Цель.Г; x) 100\nEndR\n"))));
    // П.А is already да, so rule 1 fires at once and carries out its three conclusions: the
    // comment, the frame listing and the goal's value.
    Child<QToolButton>(f, "SpeedButton3")->click();
    QVERIFY(Child<TLineView>(f, "RichEdit2")->Text().contains(QStringLiteral("г = x с уверенностью 100 %")));
    TForm6* c = s.shell->UI.Form6;
    QVERIFY(c->isVisible() && Child<QLabel>(c, "RxGIFAnimator1")->isVisible());
    // Two frames are what TwoFrameGif writes, so the viewer shows this very file.
    QCOMPARE(c->Movie->frameCount(), 2);
    TForm3* l = s.shell->UI.Form3;
    // The listing is not modal; a modal one would have held up the search until someone closed it.
    QVERIFY(l->isVisible() && !l->isModal());
    QVERIFY(Child<QPlainTextEdit>(l, "RichEdit1")->toPlainText().startsWith(QStringLiteral("Frame")));
    QVERIFY(Child<QPlainTextEdit>(l, "RichEdit1")->toPlainText().contains(QStringLiteral("EndF")));

    const QString pdf = s.Path(QStringLiteral("frame.pdf"));
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QVERIFY(d->windowTitle().contains(QStringLiteral("Фрейм")));
        AcceptFile(d, pdf);
    });
    Child<QPushButton>(l, "Button3")->click();
    QVERIFY(script.Finished());
    QVERIFY2(IsPdfTitled(pdf, QStringLiteral("Фрейм")), "a PDF carrying the document title");
    QCOMPARE(TMessageBox::History(), QStringList());
}

// Supplies main with a QApplication. The .moc include after it is needed because a class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(ViewersTest)
#include "viewers_test.moc"
