/*
 * Fills a struct of pointers by searching the form's object tree for fixed names, and collects
 * each name that gives nothing. Widgets are searched below the client area, while actions and
 * menus are searched from the form itself. The pointers are borrowed from the form and are valid
 * only while its controls live.
 */
#include "WindowControls.h"

#include "ColorPanel.h"
#include "MainUnit.h"
#include "PaintBox32.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

QString FindWindowControls(const TMainForm& form, TWindowControls& c)
{
    // Resetting first means a reused struct keeps no pointers from an earlier form, even on the
    // early return below.
    c = TWindowControls{};
    QStringList missing;
    const QWidget* client = form.findChild<QWidget*>(QStringLiteral("ClientArea"));
    if (!client)
        return QStringLiteral("ClientArea");

    // The type is deduced from the struct's field, so an object with the right name but another
    // class counts as missing.
    auto control = [&]<class T>(T*& out, const QString& name) {
        out = client->findChild<T*>(name);
        if (!out)
            missing << name;
    };
    control(c.Button1, QStringLiteral("Button1"));
    control(c.Button2, QStringLiteral("Button2"));
    control(c.Button3, QStringLiteral("Button3"));
    control(c.FontSetCombobox, QStringLiteral("FontSetCombobox"));
    control(c.CheckBox1, QStringLiteral("CheckBox1"));
    control(c.Panel11, QStringLiteral("Panel11"));
    control(c.Image1, QStringLiteral("Image1"));
    control(c.Label1, QStringLiteral("Label1"));
    control(c.Label2, QStringLiteral("Label2"));
    control(c.FontPaintBox, QStringLiteral("FontPaintBox"));
    control(c.ScrollBar1, QStringLiteral("ScrollBar1"));
    control(c.EditPaintBox, QStringLiteral("EditPaintBox"));
    // Index 0 holds Panel1 and index 9 holds Panel10.
    for (int i = 0; i < 10; ++i)
        control(c.Panels[std::size_t(i)], QStringLiteral("Panel%1").arg(i + 1));

    auto action = [&](QAction*& out, const QString& name) {
        out = form.findChild<QAction*>(name);
        if (!out)
            missing << name;
    };
    action(c.OpenROM1, QStringLiteral("OpenROM1"));
    action(c.CloseROM1, QStringLiteral("CloseROM1"));
    action(c.SaveROM1, QStringLiteral("SaveROM1"));
    action(c.Exit1, QStringLiteral("Exit1"));
    action(c.About1, QStringLiteral("About1"));
    action(c.ExportBMP1, QStringLiteral("ExportBMP1"));
    action(c.ImportBMP1, QStringLiteral("ImportBMP1"));

    // A menu is found as a QMenu, but what is stored is the action that stands for it.
    auto menu = [&](QAction*& out, const QString& name) {
        const QMenu* m = form.findChild<QMenu*>(name);
        out = m ? m->menuAction() : nullptr;
        if (!out)
            missing << name;
    };
    menu(c.File1, QStringLiteral("File1"));
    menu(c.Font1, QStringLiteral("Font1"));
    menu(c.N1, QStringLiteral("N1"));
    return missing.join(QStringLiteral(", "));
}
