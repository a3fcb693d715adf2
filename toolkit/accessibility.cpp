/*
 * Tells Qt's accessibility layer how to describe the toolkit's controls. Once registered, the
 * factory is asked for an interface per object: labels and buttons get classes that read the
 * caption from the control on each request, images and panels a stock interface with a fitting
 * role. Other kinds of text fall through to Qt's default.
 */
#include "toolkit/accessibility.h"

#include "toolkit/graphics.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"
#include "toolkit/speed_button.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vcl {

namespace {

class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return toQt(static_cast<TLabel *>(widget())->Caption());
        return QAccessibleWidget::text(t);
    }
};

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(TSpeedButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return toQt(static_cast<TSpeedButton *>(widget())->Caption());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList { pressAction() } : QStringList {};
    }
    // Checks the enabled state again because the button may have been disabled since the action
    // names were read. Click() then takes the press to the control itself.
    void doAction(const QString &name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            static_cast<TSpeedButton *>(widget())->Click();
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *label = qobject_cast<TLabel *>(object))
        return new LabelAccessible(label);
    if (auto *button = qobject_cast<TSpeedButton *>(object))
        return new ButtonAccessible(button);
    if (auto *image = qobject_cast<TImage *>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto *panel = qobject_cast<TPanel *>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    // Null means this factory has no answer, which leaves Qt free to use its other factories or
    // defaults.
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

} // namespace vcl
