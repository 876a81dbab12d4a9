// SPDX-License-Identifier: GPL-3.0-or-later
// The help window follows a link from the contents to the chapter in its own file.
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>

#include "shell/ui/HelpWindow.h"

using vornik::ui::THelpWindow;

// Finds the link by walking the text fragments of the contents, then clicks where it is drawn, so
// the browser's own link handling is tested.
class HelpLinkTest : public QObject {
    Q_OBJECT
private slots:
    void contentsLinkOpensTheVerificationChapter() {
        THelpWindow help;
        QVERIFY(help.ShowContents());
        QTextBrowser* b = help.HelpBrowser;
        int at = -1;
        for (QTextBlock block = b->document()->begin(); block.isValid() && at < 0; block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == QStringLiteral("Verification.html")) {
                    // One past the fragment's start puts the cursor behind the link's first
                    // character, inside the link and not on its edge: a fragment at 40 gives 41.
                    at = it.fragment().position() + 1;
                    break;
                }
        QVERIFY2(at >= 0, "no link to Verification.html in the contents");
        QTextCursor c(b->document());
        c.setPosition(at);
        // cursorRect is in viewport coordinates, so the click must go to the viewport.
        const QPoint p = b->cursorRect(c).center();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, p);
        // Polls, since the chapter need not be loaded when the click returns.
        QTRY_VERIFY(b->source().fileName() == QStringLiteral("Verification.html"));
        QVERIFY(b->toPlainText().contains(QStringLiteral("Лишнее условие")));
        QVERIFY(b->toPlainText().contains(QStringLiteral("Граф зависимостей")));
    }
};

QTEST_MAIN(HelpLinkTest)
#include "help_link_test.moc"
