#pragma once

#include "toolkit/object.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// A command with a caption that buttons link to. Not visual: it has no
// enabled state of its own that reaches its buttons, no shortcut and no
// update handler. A QObject so that linked buttons notice when it goes.
class TAction : public QObject, public TObject {
    Q_OBJECT
public:
    TAction() = default;

    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &caption);

    // Runs OnExecute with the action as Sender. Returns whether there was a
    // handler to run. Failures propagate: the caller's boundary reports them.
    bool Execute();

    TNotifyEvent OnExecute;

signals:
    // The caption changed; linked buttons take the new one.
    void changed();

private:
    std::string caption_;
};

// Owns a window's actions; not visual.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject *owner = nullptr)
        : QObject(owner)
    {
    }
    ~TActionList() override;

    TAction *Add();
    TAction *Add(std::unique_ptr<TAction> action);

    int Count() const { return static_cast<int>(actions_.size()); }
    TAction *Action(int index) const { return actions_.at(static_cast<size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<TAction>> actions_;
};

} // namespace vcl
