// What the desktop's print dialog is told and what its answer becomes in the device mode's codes: the
// toolkit's names for duplex, quality and bins, its paper sizes in millimetres, and answers that are
// missing or not understood, which keep the settings the dialog opened on.

#include "platform/sysdlg/portal_print.h"

#include <gtest/gtest.h>

using namespace platform::sysdlg;

namespace {

PrintSettings opened() {
    PrintSettings s;
    s.deviceName = "NullPS";
    s.copies = 3;
    s.orientation = DMORIENT_PORTRAIT;
    s.paperSize = DMPAPER_A4;
    s.duplex = DMDUP_SIMPLEX;
    s.color = DMCOLOR_COLOR;
    s.printQuality = 300;
    s.defaultSource = DMBIN_AUTO;
    return s;
}

bool same(const PrintSettings& a, const PrintSettings& b) {
    return a.deviceName == b.deviceName && a.copies == b.copies && a.orientation == b.orientation &&
           a.paperSize == b.paperSize && a.duplex == b.duplex && a.color == b.color &&
           a.printQuality == b.printQuality && a.defaultSource == b.defaultSource;
}

} // namespace

TEST(PortalPrint, WhatTheDialogOpensOnComesBackUnchanged) {
    PrintSettings start = opened();
    start.deviceName = "Office-Colour-Laser-Second-Floor-East-Wing"; // whole, not cut to the record's 31
    start.orientation = DMORIENT_LANDSCAPE;
    start.paperSize = DMPAPER_LETTER;
    start.duplex = DMDUP_HORIZONTAL;
    start.color = DMCOLOR_MONOCHROME;
    EXPECT_TRUE(same(settingsFromPortal(portalSettings(start), portalPageSetup(start), opened()), start));
}

TEST(PortalPrint, TheDialogsAnswersInTheDeviceModesCodes) {
    struct Row {
        const char* what;
        QVariantMap settings;
        QVariantMap pageSetup;
        PrintSettings expected;
    };
    const auto with = [](auto change) {
        PrintSettings s = opened();
        change(s);
        return s;
    };
    const Row rows[] = {
        {"another printer", {{"printer", "Office"}}, {}, with([](auto& s) { s.deviceName = "Office"; })},
        {"copies", {{"n-copies", "2"}}, {}, with([](auto& s) { s.copies = 2; })},
        {"more copies than the record holds", {{"n-copies", "70000"}}, {}, with([](auto& s) { s.copies = 9999; })},
        {"no copies", {{"n-copies", "0"}}, {}, opened()},
        {"copies that are no number", {{"n-copies", "two"}}, {}, opened()},
        // Bound on the long edge is "horizontal" to the toolkit, "vertical" in the device mode.
        {"long-edge duplex", {{"duplex", "horizontal"}}, {}, with([](auto& s) { s.duplex = DMDUP_VERTICAL; })},
        {"short-edge duplex", {{"duplex", "vertical"}}, {}, with([](auto& s) { s.duplex = DMDUP_HORIZONTAL; })},
        {"an unknown duplex", {{"duplex", "sideways"}}, {}, opened()},
        {"grey", {{"use-color", "false"}}, {}, with([](auto& s) { s.color = DMCOLOR_MONOCHROME; })},
        {"draft quality", {{"quality", "draft"}}, {}, with([](auto& s) { s.printQuality = DMRES_DRAFT; })},
        {"a bin by its driver's name", {{"default-source", "Lower"}}, {}, with([](auto& s) { s.defaultSource = 2; })},
        {"a bin the codes do not have", {{"default-source", "Tray9"}}, {}, opened()},
        // The page setup's orientation is what the dialog showed last; the settings' may be older.
        {"landscape in the page setup", {{"orientation", "portrait"}}, {{"Orientation", "reverse-landscape"}},
         with([](auto& s) { s.orientation = DMORIENT_LANDSCAPE; })},
        {"landscape in the settings alone", {{"orientation", "landscape"}}, {},
         with([](auto& s) { s.orientation = DMORIENT_LANDSCAPE; })},
        {"letter paper by its size", {}, {{"Width", 215.9}, {"Height", 279.4}},
         with([](auto& s) { s.paperSize = DMPAPER_LETTER; })},
        {"a paper size of its own", {}, {{"Width", 100.0}, {"Height", 100.0}}, opened()},
        {"nothing at all", {}, {}, opened()},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(same(settingsFromPortal(row.settings, row.pageSetup, opened()), row.expected)) << row.what;
}
