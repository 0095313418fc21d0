/*
 * Builds one dialog from a template made in code and fills its controls with sample content, so
 * that their look can be judged side by side. galleryTemplate() gives places and styles, and
 * OnInitDialog() then finds the controls by id and adds what a template cannot hold, such as rows,
 * tree items and bytes. The two small pictures are drawn here, so no image file is needed.
 * createGallery() hands the dialog out as a plain Dialog, and paintGalleryTip() casts it back to
 * paint on it.
 */
#include "kit/Gallery.h"

#include "kit/Controls.h"
#include "kit/HexView.h"
#include "kit/ListBox.h"
#include "kit/ListCtrl.h"
#include "kit/MaskEdit.h"
#include "kit/TreeCtrl.h"

#include <QPainter>

namespace kit {

namespace {

// The ids count up from 100, so a new one in the middle shifts those after it. The template and
// OnInitDialog() both go by name and stay in step.
enum GalleryId {
    IdLabel = 100, IdRight, IdNotify, IdLine, IdPicture, IdPush, IdDefault, IdIcon, IdCheck, IdAuto,
    IdGroup, IdEdit, IdMask, IdHex, IdListBox, IdList, IdTree, IdLink,
};

QImage galleryIcon() {
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the corners around the disc would show
    // leftovers.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 120, 200));
    p.setPen(QColor(20, 60, 120));
    p.drawEllipse(2, 2, 12, 12);
    p.setPen(Qt::white);
    p.drawLine(8, 5, 8, 11);
    p.drawLine(5, 8, 11, 8);
    return img;
}

QImage galleryPicture() {
    QImage img(60, 24, QImage::Format_ARGB32);
    img.fill(QColor(240, 240, 220));
    QPainter p(&img);
    p.setPen(QColor(120, 60, 0));
    // An outline drawn with a thin pen covers one pixel more than its width and height, so 59 by
    // 23 reaches the last column and row of a 60 by 24 image.
    p.drawRect(0, 0, 59, 23);
    p.drawText(QRect(0, 0, 60, 24), Qt::AlignCenter, "I2C");
    return img;
}

DialogTemplate galleryTemplate() {
    using K = ControlKind;
    DialogTemplate t;
    t.id = 1;
    t.caption = "Kit gallery";
    t.cx = 330;
    t.cy = 230;
    t.style = ws::Popup | ws::Caption | ws::SysMenu | ws::MinimizeBox | ws::ThickFrame;
    // The left column ends at x 100 (the group box, 4 + 96) and the right one begins at 104. The
    // list at y 166 lies below both, as the group box ends at 162 and the tree at 160. Pictures
    // are given as functions, not as finished images.
    t.controls = {
        {IdLabel, K::Static, 6, 6, 90, 8, "Static &left", ss::Left},
        {IdRight, K::Static, 6, 16, 90, 8, "right-aligned", ss::Right},
        {IdNotify, K::Static, 6, 26, 90, 8, "notify, no & prefix", ss::Notify | ss::NoPrefix},
        {IdLine, K::Static, 6, 37, 90, 1, "", ss::EtchedHorz},
        {IdPicture, K::Static, 6, 41, 40, 16, "", ss::Bitmap, false, false, 0, galleryPicture},
        {IdPush, K::Button, 6, 60, 44, 14, "Push", bs::PushButton | ws::TabStop},
        {IdDefault, K::Button, 52, 60, 44, 14, "Default", bs::DefPushButton | ws::TabStop},
        {IdIcon, K::IconButton, 6, 78, 20, 14, "", bs::PushButton, false, false, 0, galleryIcon},
        {IdCheck, K::Button, 30, 78, 66, 10, "Owner toggles", bs::CheckBox | ws::TabStop},
        {IdAuto, K::Button, 30, 90, 66, 10, "Auto check", bs::AutoCheckBox | ws::TabStop},
        {IdGroup, K::Button, 4, 104, 96, 58, "group box", bs::GroupBox},
        {IdEdit, K::Edit, 10, 116, 84, 12, "centred edit", es::Center | es::AutoHScroll | ws::Border | ws::TabStop},
        {IdMask, K::MaskEdit, 10, 132, 40, 12, "", es::AutoHScroll | ws::TabStop, false, false, wsEx::ClientEdge},
        {IdLink, K::Hyperlink, 10, 148, 84, 8, "a hyperlink", ss::Notify},
        {IdHex, K::HexView, 104, 6, 220, 50, "", ws::VScroll | ws::TabStop, false, false, wsEx::ClientEdge},
        {IdListBox, K::ListBox, 104, 60, 70, 100, "",
         lbs::OwnerDrawFixed | lbs::HasStrings | lbs::Sort | lbs::Notify | ws::VScroll | ws::Border | ws::TabStop},
        {IdTree, K::TreeView, 178, 60, 146, 100, "",
         tvs::HasButtons | tvs::HasLines | tvs::LinesAtRoot | ws::Border | ws::TabStop},
        {IdList, K::ListView, 6, 166, 318, 58, "", lvs::Report | lvs::SingleSel | ws::Border | ws::TabStop},
    };
    return t;
}

class GalleryDialog : public Dialog {
public:
    GalleryDialog() : Dialog(galleryTemplate()) {
        // create() empties the list, so it comes before add(). The icon is already 16 by 16 and is
        // stored unscaled at index 0.
        images_.create(16, 16);
        images_.add(galleryIcon());
    }

    // The controls are looked up after the base class has run. A control that is missing or of
    // another class gives a null cast, and its block is skipped.
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (auto* b = dynamic_cast<Button*>(getDlgItem(IdCheck))) b->setCheck(1);
        if (auto* m = dynamic_cast<MaskEdit*>(getDlgItem(IdMask))) m->setEditMask("  HH", "  __", "0xFF");
        if (auto* l = dynamic_cast<Hyperlink*>(getDlgItem(IdLink))) l->setUrl("https://example.org/");
        if (auto* h = dynamic_cast<HexView*>(getDlgItem(IdHex))) {
            std::uint8_t bytes[40];
            // The values pass through printable and unprintable bytes and wrap once: i = 11 gives
            // 0x7D, i = 12 gives 0x84 and i = 30 gives 258, stored as 0x02.
            for (int i = 0; i < 40; ++i) bytes[i] = std::uint8_t(i * 7 + 0x30);
            h->setData(bytes, sizeof bytes);
        }
        if (auto* lb = dynamic_cast<ListBox*>(getDlgItem(IdListBox))) {
            for (const char* s : {"P1", "ACC", "SCL_PIN", "counter", "B", "I2C_SDA_0"}) lb->addString(s);
            lb->setCurSel(1);
        }
        if (auto* t = dynamic_cast<TreeCtrl*>(getDlgItem(IdTree))) {
            TreeItem a = t->insertItem("PCF8574");
            t->insertItem("Address (0x40)", a);
            t->insertItem("AddressSetup (A0 A1 A2)", a);
            TreeItem b = t->insertItem("LM75A");
            t->insertItem("MaxSpeed (400kHz)", b);
            t->expand(a, tve::Expand);
        }
        if (auto* l = dynamic_cast<ListCtrl*>(getDlgItem(IdList))) {
            l->setImageList(&images_);
            l->setExtendedStyle(lvs::ExGridLines | lvs::ExFullRowSelect);
            l->insertColumn(0, "Name", lvcfmt::Left, 80);
            l->insertColumn(1, "Type", lvcfmt::Left, 90);
            l->insertColumn(2, "Address", lvcfmt::Right, 70);
            const char* rows[][3] = {{"PCF8574", "I/O expander", "0x40"}, {"LM75A", "Temperature", "0x90"},
                                     {"M24C08", "EEPROM", "0xA0"}};
            for (auto& r : rows) {
                const int i = l->insertItem(0, r[0], 0);
                l->setItemText(i, 1, r[1]);
                l->setItemText(i, 2, r[2]);
            }
            // The header's mark and the order of the rows are set by separate calls; both must
            // name the same column and direction, or the mark would not match the rows.
            l->setSortImage(0, true);
            l->sortItemsByColumnText(0, true);
        }
        if (Menu* m = getSystemMenu()) {
            m->appendMenu(mf::Separator);
            m->appendMenu(mf::String, 0x120, "Info");
        }
        return true;
    }

    void paintTip() {
        auto dc = getDC();
        if (!dc) return;
        const Rect r{160, 40, 320, 91};
        dc->fillSolidRect(r, rgb(255, 255, 220));
        dc->drawEdge(r, EdgeEtched);
        // Without this, textOut() would lay a white box behind each line over the yellow fill.
        dc->setTransparent(true);
        dc->setTextColor(0);
        dc->selectFont(Font("Courier New", 12));
        dc->textOut(r.left + 8, r.top + 5, "tip painted on the");
        dc->textOut(r.left + 8, r.top + 18, "window, above its");
        dc->textOut(r.left + 8, r.top + 31, "child controls");
    }

private:
    // Its address goes to the list control, so it belongs to the dialog and not to a local of
    // OnInitDialog().
    ImageList images_;
};

}  // namespace

std::unique_ptr<Dialog> createGallery() {
    auto g = std::make_unique<GalleryDialog>();
    // On failure the half-made dialog is destroyed with g and the caller gets null.
    if (!g->createDialog()) return nullptr;
    return g;
}

void paintGalleryTip(Dialog& gallery) {
    // Does nothing for a dialog that createGallery() did not make.
    if (auto* g = dynamic_cast<GalleryDialog*>(&gallery)) g->paintTip();
}

}  // namespace kit
