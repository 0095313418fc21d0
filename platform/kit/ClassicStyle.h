// The few looks of the classic control kit that the platform's style draws
// otherwise: a group box's frame line runs through the middle of its title,
// and a tree view asked for lines joins its items with dotted lines.
#pragma once

class QStyle;
class QWidget;

namespace kit::detail {

// The style for the kit's group boxes and tree views (one for all, kept by
// the application).
QStyle* classicStyle();
// Marks a tree view for connecting lines.
void setTreeLines(QWidget* tree, bool lines);

}  // namespace kit::detail
