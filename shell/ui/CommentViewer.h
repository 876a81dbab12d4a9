// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CommentViewer: class TForm6, the comment viewer of a question's comment file.
// The comment viewer: five displays on top of each other (text, bitmap, GIF, AVI clip, HTML
// page), of which the kind named by the file's name is made visible. It keeps its last content
// while hidden.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QMediaPlayer;
class QMovie;
class QPlainTextEdit;
class QTextBrowser;
class QVideoWidget;

namespace vornik::ui {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    // locate: where a comment file of that name is (beside the knowledge base as well).
    TForm6(std::function<std::string(const std::string&)> locate, QWidget* parent = nullptr);
    ~TForm6() override;

    // Text comment: "Файл не найден" without the marker "txt" or the file.
    void ShowTextComment(const std::string& fileName);
    // Picture, GIF, clip or page, for every accepted kind whose marker the name holds (in the
    // order bitmap, GIF, AVI, web page).
    void ShowCommentFile(const std::string& fileName, std::uint8_t kinds);

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* RxGIFAnimator1 = nullptr;
    QVideoWidget* Animate1 = nullptr;  // none until the first clip
    QTextBrowser* WebBrowser1 = nullptr;
    QMovie* Movie = nullptr;
    QMediaPlayer* Player = nullptr;  // none until the first clip

    // The clip's own size, or the window's when it is larger or not known yet.
    QSize ClipSize() const;
    void PlaceClip();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void HideBrowser();
    // Only the display of one kind visible (nullptr: none of the four, the browser decides).
    void Only(QWidget* display);
    void Missing(const std::string& fileName);
    void ShowViewer();
    QMediaPlayer* ClipPlayer();
    std::string shown_;  // the path of the file shown last

    std::function<std::string(const std::string&)> locate_;
};

}  // namespace vornik::ui
