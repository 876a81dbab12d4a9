// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/CommentViewer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QMovie>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QStringDecoder>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/model/ShellUI.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

using namespace common::literals;

namespace vornik::ui {

namespace {
// Loads a comment file into the display that a marker in its name selects. Both entry points turn
// the name into a path with locate_, keep it in shown_ for the window title, switch the displays
// and end in ShowViewer; when the file is missing or unreadable a message box appears and
// ShowViewer is not reached. The web browser is switched apart from the other four displays, by
// HideBrowser and the page branch, because Only does not touch it. The clip display and its player
// exist only after ClipPlayer has run, so code that uses them either calls it first or tests for
// null.
QString Native(const std::string& cp1251Path) {
    return QFileInfo(PathToQt(cp1251Path)).absoluteFilePath();
}
}  // namespace

TForm6::TForm6(std::function<std::string(const std::string&)> locate, QWidget* parent)
    : QDialog(parent), locate_(std::move(locate)) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Комментарий"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setGeometry(319, 77, 640, 592);
    Memo1 = Place(new QPlainTextEdit(this), "Memo1", 0, 0, 640, 592);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Image1 = Place(new QLabel(this), "Image1", 0, 0, 10, 10);
    Image1->setScaledContents(true);
    RxGIFAnimator1 = Place(new QLabel(this), "RxGIFAnimator1", 0, 0, 640, 592);
    RxGIFAnimator1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Movie = new QMovie(this);
    RxGIFAnimator1->setMovie(Movie);
    WebBrowser1 = Place(new QTextBrowser(this), "WebBrowser1", 0, 0, 640, 561);
    WebBrowser1->setOpenExternalLinks(true);
    FormCreate();
}

TForm6::~TForm6() {
    // The player and its video widget are children that the base class deletes later, so playback
    // ends while both still exist.
    if (Player) Player->stop();
}

QMediaPlayer* TForm6::ClipPlayer() {
    // Made at the first clip: the clip's display and player start the media framework, whose
    // libraries and plugins a consultation without clips would otherwise carry from start to end.
    if (!Player) {
        Animate1 = Place(new QVideoWidget(this), "Animate1", 0, 0, 640, 592);
        Animate1->setAspectRatioMode(Qt::KeepAspectRatio);
        Animate1->hide();
        Player = new QMediaPlayer(this);
        Player->setVideoOutput(Animate1);
        // A clip plays over and over until the viewer closes, at its own size (only a clip
        // larger than the window is scaled down, keeping its aspect).
        Player->setLoops(QMediaPlayer::Infinite);
        // Queued: the sink tells of a new size while it holds its own lock.
        connect(Animate1->videoSink(), &QVideoSink::videoSizeChanged, this, &TForm6::PlaceClip, Qt::QueuedConnection);
    }
    return Player;
}

void TForm6::FormCreate() {
    Memo1->hide();
    Image1->hide();
    RxGIFAnimator1->hide();
    HideBrowser();
}

void TForm6::HideBrowser() {
    WebBrowser1->hide();
    // The width goes to 0 and the height stays. The web page branch sets the whole geometry again,
    // so showing the browser without that step would give an empty strip.
    WebBrowser1->resize(0, WebBrowser1->height());
}

void TForm6::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only the text and the GIF display follow the window. The bitmap keeps its picture's size,
    // and the browser keeps the geometry it got when its page was loaded.
    for (QWidget* w : std::initializer_list<QWidget*>{Memo1, RxGIFAnimator1}) w->resize(size());
    PlaceClip();
}

QSize TForm6::ClipSize() const {
    const QSize clip = Animate1 && Animate1->videoSink() ? Animate1->videoSink()->videoSize() : QSize();
    // Until the sink reports a size the clip gets the whole window; videoSizeChanged then places
    // it again. In a 640x592 window a 320x240 clip keeps its size, while one of 1280x720 is scaled
    // to 640x360.
    if (!clip.isValid() || clip.isEmpty()) return size();
    return clip.width() <= width() && clip.height() <= height() ? clip : clip.scaled(size(), Qt::KeepAspectRatio);
}

void TForm6::PlaceClip() {
    if (Animate1) Animate1->setGeometry(QRect(QPoint(0, 0), ClipSize()));
}

void TForm6::hideEvent(QHideEvent* event) {
    // A hidden viewer plays nothing; its content stays for the next showing.
    if (Player) Player->pause();
    QDialog::hideEvent(event);
}

void TForm6::Only(QWidget* display) {
    for (QWidget* w : std::initializer_list<QWidget*>{Memo1, Image1, RxGIFAnimator1, Animate1})
        if (w) w->setVisible(w == display);
    // Leaving a display also ends what plays in it. With nullptr both the clip and the GIF stop;
    // if no clip was ever shown, Animate1 is null as well, but then there is no player to stop.
    if (display != Animate1 && Player) Player->stop();
    if (display != RxGIFAnimator1) Movie->stop();
}

void TForm6::Missing(const std::string& fileName) {
    TMessageBox::Show(this, TMessageBox::Kind::Message, ToQt("Файл "_cp + fileName + " не найден"_cp));
}

void TForm6::ShowViewer() {
    // A file the knowledge base's folder did not have, taken from the current folder, is named.
    setWindowTitle(shown_.rfind("./", 0) == 0 ? ToQt("Комментарий - "_cp + shown_ + " (из текущего каталога)"_cp)
                                              : QStringLiteral("Комментарий"));
    show();
    raise();
}

void TForm6::ShowTextComment(const std::string& fileName) {
    const std::string path = locate_(fileName);
    shown_ = path;
    std::vector<std::string> lines;
    bool read = false;
    try {
        // The tests run from left to right, so the file is read only when the name has the marker
        // and the file exists. The displays are switched after a successful read, which leaves the
        // previous content in place on failure.
        read = common::Contains(fileName, "txt") && common::FileExists(path) && common::ReadTextLines(path, lines);
    } catch (const common::RunTimeError& e) {
        TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt(e.Message()));
        return;
    }
    if (!read) {
        TMessageBox::Show(this, TMessageBox::Kind::Message, QStringLiteral("Файл не найден"));
        return;
    }
    Only(Memo1);
    HideBrowser();
    QString text;
    for (const std::string& l : lines) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += ToQt(l);
    }
    Memo1->setPlainText(text);
    ShowViewer();
}

void TForm6::ShowCommentFile(const std::string& fileName, std::uint8_t kinds) {
    const std::string path = locate_(fileName);
    shown_ = path;
    const bool exists = common::FileExists(path);
    // The four blocks are not exclusive. A name that holds two accepted markers passes through
    // both, and the later one decides which display stays visible. Unlike the text comment, the
    // displays are switched here before the file is known to exist.
    if ((kinds & ckBitmap) && common::Contains(fileName, "bmp")) {
        Only(Image1);
        HideBrowser();
        if (!exists) {
            Missing(fileName);
        } else {
            const QPixmap picture(Native(path));
            if (picture.isNull()) {
                TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt("Не удалось прочитать рисунок "_cp + path));
            } else {
                Image1->setPixmap(picture);
                Image1->setGeometry(0, 0, picture.width(), picture.height());
                ShowViewer();
            }
        }
    }
    if ((kinds & ckGif) && common::Contains(fileName, "gif")) {
        Only(RxGIFAnimator1);
        HideBrowser();
        if (!exists) {
            Missing(fileName);
        } else {
            // The running animation is stopped before the movie gets another file, and isValid
            // then tells whether that file can be read as an animation.
            Movie->stop();
            Movie->setFileName(Native(path));
            if (!Movie->isValid()) {
                TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt("Не удалось прочитать рисунок GIF "_cp + path));
            } else {
                Movie->start();
                ShowViewer();
            }
        }
    }
    if ((kinds & ckAvi) && common::Contains(fileName, "avi")) {
        // Must come before Only: until the first clip Animate1 is null, and Only(nullptr) would
        // hide every display it handles.
        ClipPlayer();
        Only(Animate1);
        HideBrowser();
        if (!exists) {
            Missing(fileName);
        } else {
            Player->setSource(QUrl::fromLocalFile(Native(path)));
            Player->play();
            ShowViewer();
        }
    }
    if ((kinds & ckWebPage) && common::Contains(fileName, "htm")) {
        WebBrowser1->setVisible(true);
        Only(nullptr);
        QScreen* screen = QGuiApplication::primaryScreen();
        // The page may not reach past the right edge of the screen or of the window. On a screen
        // 1024 wide, a 640 wide window at x 500 gives 1024 - 500 = 524; at x 319 the limit is 705,
        // so 640 stays. A window beyond the edge gives a negative width, raised to 0.
        const int w = (screen ? screen->geometry().width() : 1024) - x();
        WebBrowser1->setGeometry(0, 0, std::max(0, std::min(w, width())), 561);
        if (!exists) {
            Missing(fileName);
        } else {
            std::string bytes;
            if (!common::ReadFileBytes(path, bytes)) {
                TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt("Не удалось прочитать страницу "_cp + path));
            } else {
                // Pages of old knowledge bases are cp1251 and often say nothing of it: UTF-8 when the
                // bytes are UTF-8, the page's own charset when it names one, else cp1251.
                const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
                QString html;
                if (common::IsValidUtf8(bytes)) html = QString::fromUtf8(data);
                else if (data.toLower().contains("charset=")) html = QStringDecoder::decoderForHtml(data).decode(data);
                else html = ToQt(bytes);
                WebBrowser1->setSearchPaths({QFileInfo(Native(path)).absolutePath()});
                // The final slash makes the folder itself the base. Without it a relative link
                // would be resolved beside the folder instead of inside it.
                WebBrowser1->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(Native(path)).absolutePath() + "/"));
                WebBrowser1->setHtml(html);
                ShowViewer();
            }
        }
    }
}

}  // namespace vornik::ui
