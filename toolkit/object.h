#pragma once

#include <functional>

namespace vcl {

// What every sender of an event is: handlers read nothing but its Tag.
class TObject {
public:
    virtual ~TObject() = default;
    int Tag = 0;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TMouseMoveEvent = std::function<void(TObject *Sender)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button)>;

} // namespace vcl
