#pragma once
// The info window's report: a read-only plain-text view, not wrapped, scrolling both ways.
//
// The report changes every second (the age columns), and at thousands of peers rebuilding a
// text document of every line costs more than the whole refresh. So the document is a mirror
// that is only kept exact where it can be seen: each block stands for one line of the report,
// and whenever the report changes, the view scrolls, grows or is shown, the lines in sight are
// brought up to date; the rest are caught up when they come into sight. What the user copies
// is cut from the report itself, so it is the report's text byte for byte whatever the state
// of the lines out of sight. While the view is hidden a new report is only kept.
#include <QPlainTextEdit>
#include <QString>
#include <vector>

namespace vorna {

class ReportView : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit ReportView(const QString& report, QWidget* parent = nullptr);

    // Keeps the report; shown at once when the view is visible, else when it is shown.
    void setReport(const QString& report);
    // The newest report, as given.
    const QString& report() const { return report_; }

    // The report's text between two positions of the document (the selection's ends).
    QString reportText(int from, int to) const;

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

  private:
    // Where one line of the report starts and how many characters it has, without the line
    // break (which Qt's text document turns into a block boundary).
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    void indexLines() const;
    void matchBlockCount();
    void syncVisibleLines();
    qsizetype reportOffset(int position) const;

    QString report_;
    // Worked out when first needed: a report that arrives while the view is hidden is only kept.
    mutable std::vector<Line> lines_;
    mutable bool indexed_ = false;  // lines_ describes report_
    bool syncing_ = false;          // our own edits must not start another round
};

}  // namespace vorna
