#pragma once
// Integer tags on any widget, as screens use them to tell controls apart (the music tool 4, the
// mood buttons 600-602, the more-apps button 800). Stored in the "tag" property, which is
// ToolButton's own tag property, so both ways of reading agree. GUI thread only.

class QWidget;

namespace velora::ui {

void setTag(QWidget* view, int tag);
// The view's tag; 0 when it has none.
int tagOf(const QWidget* view);
// `root` itself when it carries `tag`, otherwise the first descendant that does (depth first, in
// child order); nullptr when none does. A view that was never given a tag is never found (a
// ToolButton always has one: 0 until set).
QWidget* viewWithTag(QWidget* root, int tag);

}  // namespace velora::ui
