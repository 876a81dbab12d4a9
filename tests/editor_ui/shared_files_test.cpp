// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor saves and the shell reads, across the things that differ between two runs:
// the locale (one whose decimal comma only Qt knows, the C library here has no such locale) and
// a save stopped between the renames of its two files. The editor is this test executable
// started with --editor-save, which runs the editor's own start on a knowledge base, saves it
// under another name through the save dialog and ends; with --stop-between-renames that save
// stops the process between its two renames, as a power cut would.
#include <QMessageBox>
#include <QProcess>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/Program.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// A base with a linguistic slot: the shell derives "жар = да" from an answer of 41 on a scale
// whose ends are fractions, so the ends must read back whatever separator wrote them.
const char* const kKlb[] = {"TITLE=Т", "COMPANY=К", "Frame=Цель", "  Parent:", "  Жар: ()", "EndF",
                            "Frame=Ф", "  Parent:", "  Т [Какая?](лп): (низкая; высокая)", "EndF",
                            "Rule 1", "  =(Ф.Т; высокая)", "Do", "  =(Жар; да) 100", "EndR"};
const char* const kLvd[] = {"1", "т", "35.5", "41.5", "3", "2", "низкая", "100", "50", "0", "высокая", "0", "50", "100"};

template <std::size_t N>
void WriteLines(const QString& path, const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += Cp(line) + "\r\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Run {
    int Code = -1;
    QString Out, Err;
};

Run RunProgram(const QString& exe, const QStringList& args, const QString& locale, const QString& config,
               const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("<did not end>");
        return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The started editor saves its base under the name given and ends; any box it shows is an
// error of the case, said on standard error.
int EditorSave(int argc, char** argv) {
    const QString saved = QString::fromLocal8Bit(argv[2]);
    const bool stop = argc > 3 && qstrcmp(argv[3], "--stop-between-renames") == 0;
    const int skip = stop ? 3 : 2;
    argv[skip] = argv[0];
    if (stop) common::PairSaveStopHook = [] { ::_exit(0); };
    return ui::RunBrenmar(argc - skip, argv + skip, [saved](ui::EditorWindows& w) {
        QTimer::singleShot(0, w.F.Form1, [saved, &w] {
            BoxRecorder boxes;
            ModalScript script;
            script.Then(AnswerFile(saved));
            // The file dialog asks before it replaces a file: yes.
            if (QFileInfo::exists(saved))
                script.Then([](QWidget* m) {
                    if (auto* box = qobject_cast<QMessageBox*>(m)) box->button(QMessageBox::Yes)->click();
                });
            const bool ok = w.F.Form1->N3Click();
            for (const QString& box : boxes.Shown) std::fprintf(stderr, "box %s\n", qPrintable(box));
            QCoreApplication::exit(ok && boxes.Shown.isEmpty() ? 0 : 3);
        });
    });
}

}  // namespace

class SharedFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void editorsSaveUnderOneLocaleIsConsultedUnderAnother_data() {
        QTest::addColumn<QString>("editorLocale");
        QTest::addColumn<QByteArray>("lowerEnd");
        QTest::addColumn<QString>("shellLocale");
        QTest::newRow("German, a comma only Qt knows") << "de_DE.UTF-8" << QByteArray("35,5") << "C.UTF-8";
        QTest::newRow("Ukrainian, a comma only Qt knows") << "uk_UA.UTF-8" << QByteArray("35,5") << "C.UTF-8";
        QTest::newRow("Russian") << "ru_RU.UTF-8" << QByteArray("35,5") << "de_DE.UTF-8";
        QTest::newRow("C, a point, consulted under German") << "C.UTF-8" << QByteArray("35.5") << "de_DE.UTF-8";
        QTest::newRow("C, a point, consulted under Russian") << "C.UTF-8" << QByteArray("35.5") << "ru_RU.UTF-8";
    }
    // The editor writes its locale's separator, as Qt gives it; the shell under another locale
    // still reads the scale and consults the base.
    void editorsSaveUnderOneLocaleIsConsultedUnderAnother() {
        QFETCH(QString, editorLocale);
        QFETCH(QByteArray, lowerEnd);
        QFETCH(QString, shellLocale);
        const QString klb = Path("ling.klb"), saved = Path("saved.klb");
        WriteLines(klb, kKlb);
        WriteLines(Path("ling.lvd"), kLvd);
        QFile::remove(saved);
        QFile::remove(Path("saved.lvd"));

        const Run editor = RunProgram(QCoreApplication::applicationFilePath(), {"--editor-save", saved, klb},
                                      editorLocale, Path("config"));
        QVERIFY2(editor.Code == 0, qPrintable(editor.Err));
        const QByteArray lvd = Contents(Path("saved.lvd"));
        QVERIFY2(lvd.contains("\r\n" + lowerEnd + "\r\n"), lvd.constData());
#ifdef VORNIK_EXE
        const Run shell = RunProgram(QStringLiteral(VORNIK_EXE),
                                     {"--console", saved, "--goal", QStringLiteral("жар"), "--answers", "-"},
                                     shellLocale, Path("config"), "41\n");
        QVERIFY2(shell.Code == 0, qPrintable(shell.Out + shell.Err));
        QVERIFY2(shell.Out.contains(QStringLiteral("жар = да с уверенностью 100 %")), qPrintable(shell.Out + shell.Err));
        QVERIFY2(shell.Err.isEmpty(), qPrintable(shell.Err));
#else
        QSKIP("the shell's terminal program is not part of this build");
#endif
    }

    void saveStoppedBetweenItsRenamesIsCompletedByTheNextLoad_data() {
        QTest::addColumn<bool>("byTheShell");
        QTest::newRow("the editor opens the base") << false;
        QTest::newRow("the shell loads the base") << true;
    }
    // The editor's own save of the pair, stopped after its first rename: the knowledge base is
    // the new one, its .lvd the old one. The next load, by either program, makes both new and
    // says so.
    void saveStoppedBetweenItsRenamesIsCompletedByTheNextLoad() {
        QFETCH(bool, byTheShell);
        const QString klb = Path("pair.klb"), lvdName = Path("pair.lvd");
        WriteLines(klb, kKlb);
        WriteLines(lvdName, kLvd);
        const QByteArray oldLvd = Contents(lvdName);
        const Run editor = RunProgram(QCoreApplication::applicationFilePath(),
                                      {"--editor-save", klb, "--stop-between-renames", klb}, "de_DE.UTF-8",
                                      Path("config"));
        QVERIFY2(editor.Code == 0, qPrintable(editor.Err));
        QVERIFY(QFile::exists(klb + ".journal"));
        QCOMPARE(Contents(lvdName), oldLvd);  // the mixed pair the journal is there for

        const QString said = QStringLiteral("Сохранение файлов ") + klb + QStringLiteral(" и ") + lvdName +
                             QStringLiteral(" было прервано; оно завершено, оба файла новые");
        if (byTheShell) {
#ifdef VORNIK_EXE
            const Run shell = RunProgram(QStringLiteral(VORNIK_EXE), {"--check", klb}, "C.UTF-8", Path("config"));
            QVERIFY2(shell.Out.contains(said) || shell.Err.contains(said), qPrintable(shell.Out + shell.Err));
            QVERIFY2(shell.Out.contains(QStringLiteral("лингвистических переменных: 1")), qPrintable(shell.Out + shell.Err));
#else
            QSKIP("the shell's terminal program is not part of this build");
#endif
        } else {
            BoxRecorder boxes;
            ui::EditorWindows w;
            w.F.Form1->show();
            w.F.Form1->OpenFile(klb);
            QVERIFY2(boxes.Saw(QStringLiteral("message: ") + said), qPrintable(boxes.Shown.join('|')));
            QCOMPARE(w.State.Lingvars.size(), 1u);
        }
        QVERIFY(!QFile::exists(klb + ".journal"));
        const QByteArray lvd = Contents(lvdName);
        QVERIFY2(lvd.contains("\r\n35,5\r\n"), lvd.constData());  // the new one, written under German
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("pair.*")}, QDir::Files),
                 (QStringList{QStringLiteral("pair.klb"), QStringLiteral("pair.lvd")}));
    }
};

int main(int argc, char** argv) {
    if (argc >= 4 && qstrcmp(argv[1], "--editor-save") == 0) return EditorSave(argc, argv);
    QApplication app(argc, argv);
    SharedFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shared_files_test.moc"
