/*
 * Stores tags in the "tag" property and searches a widget tree for them by recursion.
 */
#include "ui/Tags.h"

#include <QVariant>
#include <QWidget>

namespace velora::ui {

void setTag(QWidget* view, int tag) {
    view->setProperty("tag", tag);
}

int tagOf(const QWidget* view) {
    return view->property("tag").toInt();
}

QWidget* viewWithTag(QWidget* root, int tag) {
    if (root == nullptr) {
        return nullptr;
    }
    // An unset property also reads as 0, so without isValid a search for 0 would match an untagged
    // widget.
    if (const QVariant own = root->property("tag"); own.isValid() && own.toInt() == tag) {
        return root;
    }
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(widget, tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace velora::ui
