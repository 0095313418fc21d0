// Dialog template 256: the about box.
#pragma once

#include "kit/Dialog.h"

// Control ids of template 256.
enum : int {
    IDC_ABOUT_SITE = 1000,
    IDC_ABOUT_MAIL = 1001,
    IDC_ABOUT_NOTICE = 1002,
    IDC_ABOUT_NAME = 1003,
    IDC_ABOUT_UPDATE = 2041,
};

// The template; the link texts and the notice line are given by the caller.
kit::DialogTemplate AboutTemplate(const std::string& siteText, const std::string& mailText,
                                  const std::string& noticeText);
