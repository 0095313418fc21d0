/*
 * Wraps the platform style to move a group box's frame and title and to add branch lines to marked
 * tree views, and leaves other drawing to the base. The drawing code asks its own subControlRect
 * for the places, so layout and painting agree. One shared instance is built on first use, and a
 * widget property decides which trees get lines.
 */
#include "kit/ClassicStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace kit::detail {

namespace {

const char* const kTreeLines = "kit.treeLines";

class ClassicStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override
    {
        QRect r = QProxyStyle::subControlRect(cc, opt, sc, w);
        if (cc != CC_GroupBox) return r;
        const int textHeight = opt->fontMetrics.height();
        // setTop moves the top edge and leaves the bottom, while moveTop below shifts the whole
        // label. With a font height of 16 the frame starts at 8 and the contents at 16.
        if (sc == SC_GroupBoxFrame) r.setTop(opt->rect.top() + textHeight / 2);
        if (sc == SC_GroupBoxLabel) r.moveTop(opt->rect.top());
        if (sc == SC_GroupBoxContents) r.setTop(opt->rect.top() + textHeight);
        return r;
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) return QProxyStyle::drawComplexControl(cc, opt, p, w);
        const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w);
        const QRect frame = subControlRect(cc, opt, SC_GroupBoxFrame, w);
        p->save();
        QRegion around(opt->rect);
        // Cuts the title, two pixels wider on both sides, out of the clip so the frame line stops
        // short of the text.
        if (!box->text.isEmpty()) around -= label.adjusted(-2, 0, 2, 0);
        p->setClipRegion(around);
        qDrawShadeRect(p, frame, box->palette, true, 1, 0);   // the classic etched frame
        p->restore();
        if (!box->text.isEmpty())
            proxy()->drawItemText(p, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                                  box->state & State_Enabled, box->text, QPalette::WindowText);
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawPrimitive(pe, opt, p, w);
        if (pe == PE_IndicatorBranch && w && w->property(kTreeLines).toBool()) {
            const QRect r = opt->rect;
            const int x = r.center().x();
            const int y = r.center().y();
            p->save();
            p->setPen(QPen(opt->palette.color(QPalette::Dark), 1, Qt::DotLine));
            if (opt->state & State_Item) {
                p->drawLine(x, y, r.right(), y);
                // An item with a further sibling gets a line running on to the next row; the last
                // one stops at the middle.
                p->drawLine(x, r.top(), x, (opt->state & State_Sibling) ? r.bottom() : y);
            } else if (opt->state & State_Sibling) {
                p->drawLine(x, r.top(), x, r.bottom());
            }
            p->restore();
        }
    }
};

}  // namespace

QStyle* classicStyle()
{
    // Becomes null when the application deletes the style, so a later call builds a new one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new ClassicStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

void setTreeLines(QWidget* tree, bool lines) { tree->setProperty(kTreeLines, lines); }

}  // namespace kit::detail
