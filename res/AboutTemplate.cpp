/*
 * Builds the about box's layout as a fresh value on each call. A helper turns an id, a rectangle,
 * a text and a style into a static control, and the template lists the results, with the caller's
 * three texts put in among the fixed ones. Nothing is kept between calls, so other texts simply
 * need another call.
 */
#include "res/AboutTemplate.h"

#include "res/AboutPicture.h"

namespace {

kit::ControlTemplate Text(int id, int x, int y, int cx, int cy, const std::string& text,
                          unsigned style = kit::ss::Left)
{
    kit::ControlTemplate ct;
    ct.id = id;
    ct.kind = kit::ControlKind::Static;
    ct.x = x;
    ct.y = y;
    ct.cx = cx;
    ct.cy = cy;
    ct.text = text;
    ct.style = style;
    return ct;
}

}  // namespace

kit::DialogTemplate AboutTemplate(const std::string& siteText, const std::string& mailText,
                                  const std::string& noticeText)
{
    kit::DialogTemplate tpl;
    tpl.id = 256;
    tpl.caption = "Wendra Info";
    tpl.style = kit::ws::Popup | kit::ws::Caption | kit::ws::SysMenu | kit::ds::ModalFrame;
    tpl.cx = 214;
    tpl.cy = 84;

    kit::ControlTemplate picture = Text(kit::IdStatic, 7, 7, 99, 33, {}, kit::ss::Bitmap);
    // Stores the function itself, not its result, so no picture is drawn while the template is
    // built. The helper has no parameter for this field, which is why the control is made ahead of
    // the list.
    picture.image = artwork::AboutPicture;

    tpl.controls = {
        picture,
        Text(IDC_ABOUT_NAME, 106, 7, 101, 8, "Wendra Simulation V0.15", kit::ss::Left | kit::ss::NoPrefix),
        Text(kit::IdStatic, 106, 16, 101, 8, "work with \u00b5Vision2 >= V2.3"),
        Text(kit::IdStatic, 106, 32, 28, 8, "website:"),
        Text(IDC_ABOUT_SITE, 139, 32, 68, 8, siteText),
        Text(kit::IdStatic, 7, 44, 32, 8, "email:", kit::ss::Right),
        Text(IDC_ABOUT_MAIL, 47, 44, 152, 8, mailText),
        Text(IDC_ABOUT_UPDATE, 47, 56, 132, 8, "Check new version"),
        Text(kit::IdStatic, 7, 68, 200, 1, {}, kit::ss::EtchedHorz),
        Text(IDC_ABOUT_NOTICE, 7, 72, 142, 8, noticeText),
    };
    return tpl;
}
