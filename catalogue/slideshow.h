#pragma once

// The photo slideshow of a town page: which photo is shown (k of N), where
// the town's photos start in the photo catalogue (F), and whether the
// previous and next commands can be used. The steps below write to a
// SlideshowTarget one at a time, in a fixed order, because a failure part
// way (a photo that will not load) leaves the earlier steps done and the
// later ones not; the town window keeps the state in its controls, tests
// use SlideshowState.

#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TStringList;
}

namespace catalogue {

struct TownRecord;

// What the town window mirrors.
// The file of the photo a town's slideshow opens on; throws as the opening
// does where the catalogues do not give it.
const std::string &firstPhotoFile(const TownRecord &record, const vcl::TStringList &photos);

class SlideshowTarget {
public:
    virtual ~SlideshowTarget() = default;

    virtual int current() const = 0; // k
    virtual void setCurrent(int k) = 0;
    virtual int count() const = 0; // N
    virtual void setCount(int n) = 0;
    virtual int first() const = 0; // F
    virtual void setFirst(int f) = 0;
    virtual void setPreviousOn(bool on) = 0;
    virtual void setNextOn(bool on) = 0;
    // Shows the photo file; may throw, and then the former photo stays.
    virtual void loadPhoto(const std::string &fileName) = 0;
    virtual void setCaption(const std::string &caption) = 0;
    virtual void setCounterText(const std::string &text) = 0;
};

// Starts the slideshow of town `tag` on its first photo.
void openSlideshow(SlideshowTarget &target, int tag, const TownRecord &record, const vcl::TStringList &photos);

// Step to the photo before / after the current one. The commands trust the
// enabled state of their buttons and check no range of their own.
void previousPhoto(SlideshowTarget &target, const vcl::TStringList &photos);
void nextPhoto(SlideshowTarget &target, const vcl::TStringList &photos);

// The slideshow state held in plain fields.
class SlideshowState : public SlideshowTarget {
public:
    int k = 0;
    int n = 0;
    int f = 0;
    bool previousOn = false;
    bool nextOn = false;
    std::string photoFile; // the photo last loaded successfully
    std::string caption;
    std::string counterText;
    // Every file asked for, in order, including those that failed.
    std::vector<std::string> loadRequests;
    // Called before a photo is taken; throw from it to make the load fail.
    std::function<void(const std::string &fileName)> onLoad;

    int current() const override { return k; }
    void setCurrent(int value) override { k = value; }
    int count() const override { return n; }
    void setCount(int value) override { n = value; }
    int first() const override { return f; }
    void setFirst(int value) override { f = value; }
    void setPreviousOn(bool on) override { previousOn = on; }
    void setNextOn(bool on) override { nextOn = on; }
    void loadPhoto(const std::string &fileName) override;
    void setCaption(const std::string &text) override { caption = text; }
    void setCounterText(const std::string &text) override { counterText = text; }
};

} // namespace catalogue
