/*
 * Keeps captions and handlers of commands, signalling only real caption changes; the list owns its
 * actions, and pointers from Add() stay valid as it grows.
 */
#include "toolkit/action.h"

namespace vcl {

void TAction::SetCaption(const std::string &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    emit changed();
}

bool TAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

TActionList::~TActionList() = default;

TAction *TActionList::Add()
{
    return Add(std::make_unique<TAction>());
}

TAction *TActionList::Add(std::unique_ptr<TAction> action)
{
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

} // namespace vcl
