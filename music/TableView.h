#pragma once
// A one-section list in the phone style: rows of our own (TableCell) from a data source, reused by
// identifier across reloads, one selected row at a time, heights from a delegate that animate to
// their new values at endUpdates(). A tap on a row (outside its buttons) selects it: a row that
// was selected before loses its selection first, and tapping the selected row selects it again.
// GUI thread only.
#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QVBoxLayout;

namespace velora {

class TableView;

// One row. Its height is the "rowHeight" property, which the table animates.
class TableCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)

  public:
    explicit TableCell(QString reuseIdentifier, QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    int rowHeight() const { return height(); }
    void setRowHeight(int height);
    void setSeparatorVisible(bool visible);

  signals:
    void tapped();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString reuseIdentifier_;
    QColor backgroundColor_ = Qt::transparent;
    bool separatorVisible_ = true;
    bool pressed_ = false;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Typically tableView.dequeueReusableCellWithIdentifier(…), configured for `row`.
    virtual TableCell* cellForRowAtIndexPath(TableView& tableView, int row) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual int heightForRowAtIndexPath(TableView& tableView, int row) = 0;
    virtual void didSelectRowAtIndexPath(TableView& tableView, int row) = 0;
    virtual void didDeselectRowAtIndexPath(TableView& tableView, int row) = 0;
};

class TableView : public QScrollArea {
    Q_OBJECT

  public:
    enum class SeparatorStyle { singleLine, none };
    using CellFactory = std::function<TableCell*()>;

    explicit TableView(QWidget* parent = nullptr);

    // Not owned; both must outlive the table or be unset.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    void setSeparatorStyle(SeparatorStyle style);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    // How dequeueReusableCellWithIdentifier makes a cell when none is free.
    void registerCell(const QString& identifier, CellFactory factory);

    // Asks the data source for every row again, with heights set at once; no row stays selected.
    void reloadData();
    // A free cell of that kind (from the last reload, or new); nullptr for an unknown identifier.
    TableCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // The row's cell, or nullptr when there is no such row.
    TableCell* cellForRowAtIndexPath(int row) const;
    std::vector<int> indexPathsForSelectedRows() const;

    // Row heights are asked again at endUpdates() and animate to their new values.
    void beginUpdates();
    void endUpdates();

  private:
    void rowTapped(TableCell* cell);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    SeparatorStyle separatorStyle_ = SeparatorStyle::singleLine;
    std::map<QString, CellFactory> factories_;
    QWidget* content_;
    QVBoxLayout* layout_;
    std::vector<TableCell*> rows_;
    std::vector<TableCell*> reusable_;
    int selectedRow_ = -1;
    int updateDepth_ = 0;
};

}  // namespace velora
