#include "platform/pdf/PDFPageRenderer.h"

#include <pthread.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/BitmapContext.h"
#include "platform/Cancel.h"
#include "platform/Format.h"
#include "platform/LeftOut.h"
#include "platform/Numeric.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFSession_p.h"

namespace kx {

namespace {

// ---- Functions the renderer must not be given ----
//
// The renderer evaluates the functions of shadings, tint transforms and transfer functions
// without the limits the interpreter sets itself: a sampled function whose sample count overflows
// reads far outside its table, and a calculator program nested thousands of levels deep exhausts
// the stack. Such functions are looked for before a page is drawn, with the interpreter's limits.

constexpr std::int64_t kMaxSampledValues = std::int64_t(1) << 22;
constexpr size_t kMaxCalculatorTokens = 65536;
constexpr int kMaxCalculatorNesting = 64;
// Objects looked at per page at most. A page that uses more has not been checked, and a page that
// has not been checked is not drawn: beyond the bound a function the renderer cannot take may hide.
constexpr size_t kMaxCheckedObjects = 200000;

bool sampledFunctionIsSafe(const PDFObject& dict) {
    PDFObject size = dict.dictGet("Size");
    PDFObject range = dict.dictGet("Range");
    if (!size.isArray()) return true;  // the renderer refuses it itself
    std::int64_t total = std::max<std::int64_t>(1, static_cast<std::int64_t>(range.arrayCount() / 2));
    for (size_t i = 0; i < size.arrayCount(); ++i) {
        std::int64_t n = 0;
        if (!size.arrayAt(i).getInteger(n)) return true;
        if (n < 0 || (n > 0 && total > kMaxSampledValues / n)) return false;
        total *= std::max<std::int64_t>(n, 1);
    }
    return total <= kMaxSampledValues;
}

bool calculatorFunctionIsSafe(const PDFObject& stream) {
    std::optional<std::string> program = stream.streamData();
    if (!program) return true;
    size_t tokens = 0;
    int depth = 0;
    bool inToken = false;
    for (char c : *program) {
        if (c == '{') {
            if (++depth > kMaxCalculatorNesting) return false;
        } else if (c == '}') {
            --depth;
        }
        bool tokenChar = c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\0';
        if (tokenChar && (!inToken || c == '{' || c == '}')) ++tokens;
        inToken = tokenChar && c != '{' && c != '}';
        if (tokens > kMaxCalculatorTokens) return false;
    }
    return true;
}

// The walk through what the renderer reads for a page, from its resources and annotations to the
// functions it evaluates: the functions of shadings, the tint transforms of colour spaces (also
// those of images, soft masks and transparency groups), transfer functions, and everything the
// page's forms, patterns, soft masks, Type 3 fonts and appearance streams use in turn. Only the
// entries the renderer reads are followed: an entry it never looks at (of any size) costs nothing.
class FunctionCheck {
public:
    enum class Verdict { Safe, Unsafe, TooMany };

    Verdict run(const PDFPage& page) {
        push(page.resources(), Role::Resources);
        push(page.dictionary().dictGet("Group"), Role::Group);
        PDFObject annots = page.dictionary().dictGet("Annots");
        for (size_t i = 0; i < annots.arrayCount(); ++i) push(annots.arrayAt(i).dictGet("AP"), Role::Appearances);
        while (!pending_.empty()) {
            auto [object, role] = std::move(pending_.back());
            pending_.pop_back();
            if (!object.isArray() && !object.isDictionary()) continue;
            if (!seen_.insert(object.identity() * kRoles + static_cast<std::uintptr_t>(role)).second) continue;
            if (seen_.size() > kMaxCheckedObjects || tooMany_) return Verdict::TooMany;
            if (!visit(object, role)) return Verdict::Unsafe;
        }
        return tooMany_ ? Verdict::TooMany : Verdict::Safe;
    }

private:
    enum class Role { Resources, ColorSpace, Function, Shading, Pattern, XObject, ExtGState, Font, Group, Appearances };
    static constexpr std::uintptr_t kRoles = 16;

    // What waits to be looked at is bounded as what was looked at is: an array naming one object
    // millions of times queues it millions of times.
    void push(PDFObject object, Role role) {
        if (!object.isArray() && !object.isDictionary()) return;
        if (seen_.size() + pending_.size() > kMaxCheckedObjects) {
            tooMany_ = true;
            return;
        }
        pending_.emplace_back(std::move(object), role);
    }
    // Each value of a dictionary (the entries of a resource category) in one role.
    void pushValues(const PDFObject& dict, Role role) {
        if (!dict.isDictionary()) return;
        for (size_t i = 0; i < dict.dictCount(); ++i) push(dict.dictValueAt(i), role);
    }
    // A function, or an array of functions (a shading's, a transfer function's four).
    void pushFunctions(const PDFObject& object) {
        if (!object.isArray()) return push(object, Role::Function);
        for (size_t i = 0; i < object.arrayCount(); ++i) push(object.arrayAt(i), Role::Function);
    }

    // False when the object is a function the renderer cannot take.
    bool visit(const PDFObject& object, Role role) {
        switch (role) {
        case Role::Resources:
            pushValues(object.dictGet("ColorSpace"), Role::ColorSpace);
            pushValues(object.dictGet("Pattern"), Role::Pattern);
            pushValues(object.dictGet("Shading"), Role::Shading);
            pushValues(object.dictGet("XObject"), Role::XObject);
            pushValues(object.dictGet("ExtGState"), Role::ExtGState);
            pushValues(object.dictGet("Font"), Role::Font);
            return true;
        case Role::ColorSpace:
            colorSpace(object);
            return true;
        case Role::Function:
            return function(object);
        case Role::Shading:
            if (object.isArray()) return true;
            pushFunctions(object.dictGet("Function"));
            push(object.dictGet("ColorSpace"), Role::ColorSpace);
            return true;
        case Role::Pattern:
            push(object.dictGet("Resources"), Role::Resources);
            push(object.dictGet("Shading"), Role::Shading);
            push(object.dictGet("ExtGState"), Role::ExtGState);
            return true;
        case Role::XObject:
            // Forms and images alike: a form's resources and group, an image's colour space and masks.
            push(object.dictGet("Resources"), Role::Resources);
            push(object.dictGet("Group"), Role::Group);
            push(object.dictGet("ColorSpace"), Role::ColorSpace);
            if (object.dictGet("SMask").isStream()) push(object.dictGet("SMask"), Role::XObject);
            if (object.dictGet("Mask").isStream()) push(object.dictGet("Mask"), Role::XObject);
            return true;
        case Role::ExtGState: {
            PDFObject mask = object.dictGet("SMask");
            if (mask.isDictionary()) {
                push(mask.dictGet("G"), Role::XObject);
                pushFunctions(mask.dictGet("TR"));
            }
            for (const char* key : {"TR", "TR2", "BG", "BG2", "UCR", "UCR2"}) pushFunctions(object.dictGet(key));
            PDFObject font = object.dictGet("Font");
            if (font.isArray() && font.arrayCount() > 0) push(font.arrayAt(0), Role::Font);
            return true;
        }
        case Role::Font:
            push(object.dictGet("Resources"), Role::Resources);
            return true;
        case Role::Group:
            push(object.dictGet("CS"), Role::ColorSpace);
            return true;
        case Role::Appearances:
            // /N, /D and /R: a form each, or a form for each state.
            for (const char* key : {"N", "D", "R"}) {
                PDFObject appearance = object.dictGet(key);
                if (appearance.isStream()) push(appearance, Role::XObject);
                else pushValues(appearance, Role::XObject);
            }
            return true;
        }
        return true;
    }

    // [/Separation name alternate tint], [/DeviceN names alternate tint attributes],
    // [/Indexed base hival lookup], [/Pattern base], [/ICCBased stream] and the like: every array
    // and dictionary in a colour space may lead to a function.
    void colorSpace(const PDFObject& object) {
        if (object.isArray()) {
            for (size_t i = 1; i < object.arrayCount(); ++i) {
                PDFObject part = object.arrayAt(i);
                if (part.isArray()) push(part, Role::ColorSpace);
                else if (part.dictHas("FunctionType")) push(part, Role::Function);
                else if (part.isDictionary()) push(part, Role::ColorSpace);
            }
            return;
        }
        // An ICC profile's alternate; DeviceN attributes: their colorants and process space.
        push(object.dictGet("Alternate"), Role::ColorSpace);
        pushValues(object.dictGet("Colorants"), Role::ColorSpace);
        PDFObject process = object.dictGet("Process");
        if (process.isDictionary()) push(process.dictGet("ColorSpace"), Role::ColorSpace);
    }

    bool function(const PDFObject& object) {
        if (object.isArray()) {
            pushFunctions(object);
            return true;
        }
        std::int64_t functionType = -1;
        if (!object.dictGet("FunctionType").getInteger(functionType)) return true;
        if (functionType == 0 && !sampledFunctionIsSafe(object)) return false;
        if (functionType == 4 && object.isStream() && !calculatorFunctionIsSafe(object)) return false;
        if (functionType == 3) pushFunctions(object.dictGet("Functions"));
        return true;
    }

    std::vector<std::pair<PDFObject, Role>> pending_;
    std::unordered_set<std::uintptr_t> seen_;
    bool tooMany_ = false;
};

// ---- Bounded drawing ----
//
// A page can ask for unbounded work without any cycle (forms that each draw the next one many
// times over). The drawing is watched from a second thread and abandoned once it has taken longer
// than its work explains: the least time every page gets, and an allowance for each pixel of its
// bitmap and for each operator of its content and its forms (each stream counted once, however
// often it is drawn). The page then fails, saying so, instead of hanging the conversion. The time
// spent on the drawn rows (writing them into a file) is not counted.

std::atomic<std::int64_t> gDrawingTimeLimitMs{30000};
std::atomic<std::size_t> gBandBytes{std::size_t(64) << 20};

// Well above what a busy machine takes (eight conversions at once on four cores): MuPDF draws a
// plot's marker (q, cm, Do of a form of a few marks, Q) in some 100 microseconds there, four
// operators, and a large sheet at 1200 dpi in some 100 nanoseconds a pixel. Operators buy ten
// minutes at most: content that is cheap to say (millions of operators behind Flate) would
// otherwise buy hours for forms drawing forms.
constexpr double kSecondsPerOperator = 250e-6;
constexpr double kMostSecondsForOperators = 600;
constexpr double kSecondsPerPixel = 1e-6;
// A group or a soft mask is drawn into a bitmap of its own, of the pixels it covers, which is then
// laid on what is under it: some nanoseconds a pixel. A page of thousands of bands of form fields,
// each a group over a strip of the page under a mask or two, covers six billion such pixels at
// 144 dpi, in eight seconds. Each buys its time, up to five minutes.
constexpr double kSecondsPerLayerPixel = 10e-9;
constexpr double kMostSecondsForLayers = 300;

// The time counted is the processor time of the thread that draws: on a machine busy with other
// work (eight conversions on four cores, a test suite run side by side) a page gets the time it
// needs, however long it waits for a processor, and work without end still runs out of it.
class DrawingWatch {
public:
    // Watches the calling thread, which draws. `cancel`, when given, is looked at every kLook
    // while the drawing runs: once it is set, the drawing is abandoned as when its time is up.
    explicit DrawingWatch(std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr)
        : limit_(limit), cancel_(cancel) {
        if (pthread_getcpuclockid(pthread_self(), &clock_) != 0) clock_ = CLOCK_MONOTONIC;
        start_ = used();
        thread_ = std::thread([this] { run(); });
    }
    ~DrawingWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    DrawingWatch(const DrawingWatch&) = delete;
    DrawingWatch& operator=(const DrawingWatch&) = delete;

    // The cookie the renderer polls from now on; aborted at once when the time is already up, or
    // the drawing cancelled (a small page would be drawn before the watch first looks).
    void watch(fz_cookie* cookie) {
        std::lock_guard lock(mutex_);
        cookie_ = cookie;
        if (cancel_ && cancel_->load()) abandoned_ = cancelled_ = true;
        if (abandoned_ && cookie_) abort(*cookie_);
    }
    // The time between pause() and resume() is not counted.
    void pause() {
        const std::chrono::nanoseconds now = used();
        std::lock_guard lock(mutex_);
        paused_ = true;
        pausedAt_ = now;
    }
    void resume() {
        const std::chrono::nanoseconds now = used();
        {
            std::lock_guard lock(mutex_);
            start_ += now - pausedAt_;
            paused_ = false;
        }
        wake_.notify_all();
    }
    // More time for work the page has shown it does.
    void allow(std::chrono::nanoseconds more) {
        {
            std::lock_guard lock(mutex_);
            limit_ += more;
        }
        wake_.notify_all();
    }
    // The time the drawing was given, in all.
    std::chrono::nanoseconds limit() const {
        std::lock_guard lock(mutex_);
        return limit_;
    }
    bool abandoned() const {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }
    // Abandoned because the conversion was cancelled.
    bool cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    static constexpr std::chrono::milliseconds kLook{50};
    // The cookie is MuPDF's unsynchronised channel: the renderer polls `abort`.
    static void abort(fz_cookie& cookie) { std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_relaxed); }
    // The processor time the drawing thread has used.
    std::chrono::nanoseconds used() const {
        timespec t{};
        if (clock_gettime(clock_, &t) != 0) return std::chrono::nanoseconds(0);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    void run() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (cancel_ && cancel_->load()) {
                abandoned_ = cancelled_ = true;
                if (cookie_) abort(*cookie_);
                return;
            }
            if (paused_) {
                if (cancel_) wake_.wait_for(lock, kLook);
                else wake_.wait(lock);
                continue;
            }
            const std::chrono::nanoseconds spent = used() - start_;
            if (spent >= limit_) {
                abandoned_ = true;
                if (cookie_) abort(*cookie_);
                return;
            }
            // The thread uses at most as much processor time as passes: what is left of the limit
            // is a time to wait before looking again, at the least.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit_ - spent) + std::chrono::milliseconds(1);
            wake_.wait_for(lock, cancel_ ? std::min(left, std::chrono::milliseconds(kLook)) : left);
        }
    }

    std::chrono::nanoseconds limit_;
    const std::atomic<bool>* cancel_;
    clockid_t clock_{};
    std::chrono::nanoseconds start_{};
    std::chrono::nanoseconds pausedAt_{};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    fz_cookie* cookie_ = nullptr;
    bool paused_ = false;
    bool done_ = false;
    bool abandoned_ = false;
    bool cancelled_ = false;
    std::thread thread_;
};

// ---- Nesting without a cycle ----
//
// MuPDF's interpreter refuses a form, soft mask or pattern that runs itself, but not a chain of
// distinct ones nested thousands deep: 20,000 forms each drawing the next overflow its stack, 300
// forms under a soft mask each keep a bitmap of the page each (1.67 GB), a chain of 3,000 soft masks
// whose groups set the next mask, or a pattern whose cell paints with itself, do alike. As the
// interpreter of the other outputs does, a page keeps to kMostNesting levels of forms, soft masks'
// groups and patterns' cells: what lies deeper is left out (a form is not run, a soft mask is not
// set, a cell is not drawn) and noted, and the rest of the page is drawn.

constexpr int kMostNesting = 32;

struct Nesting {
    pdf_processor original{};  // the operators replaced
    int forms = 0;             // forms running
    int layers = 0;            // soft masks' groups and patterns' cells the device is drawing
    std::uint64_t formsLeftOut = 0, masksLeftOut = 0, cellsLeftOut = 0;
    // The forms that decode past the bound of a stream (not run), and the uses of them.
    const std::unordered_set<int>* pastTheBound = nullptr;
    std::uint64_t usesPastTheBound = 0;
    int depth() const { return forms + layers; }
};

thread_local Nesting tNesting;

// ---- Where the device draws ----
//
// The draw device scan converts a path only within its scissor, the box of the clips, groups and
// soft masks it is drawn under: rows of a path beyond that box cost it nothing. A page that fills a
// rectangle larger than the page in each of thousands of bands, each band a group of its own over a
// strip of the page (a form of printed check boxes), draws a strip's rows each time, not the
// page's. The same box is kept here, in device space, from the device calls that set it, so that
// the budgets count the rows a paint can reach. What the device draws a pattern's cell into is not
// the page: under a tile, the whole bitmap counts again.

struct DrawnArea {
    void (*clipText)(fz_context*, fz_device*, const fz_text*, fz_matrix, fz_rect) = nullptr;
    void (*clipStrokeText)(fz_context*, fz_device*, const fz_text*, const fz_stroke_state*, fz_matrix,
                           fz_rect) = nullptr;
    void (*clipImageMask)(fz_context*, fz_device*, fz_image*, fz_matrix, fz_rect) = nullptr;
    void (*popClip)(fz_context*, fz_device*) = nullptr;
    void (*beginMask)(fz_context*, fz_device*, fz_rect, int, fz_colorspace*, const float*, fz_color_params) = nullptr;
    void (*endMask)(fz_context*, fz_device*) = nullptr;
    void (*beginGroup)(fz_context*, fz_device*, fz_rect, fz_colorspace*, int, int, int, float) = nullptr;
    void (*endGroup)(fz_context*, fz_device*) = nullptr;
    fz_rect bitmap{};
    // The box of each clip, group, mask and tile the device is in, the innermost last.
    std::vector<fz_rect> boxes;
    // The areas of the masks begun and not yet ended.
    std::vector<fz_rect> masks;
    // Lost track (no memory to keep a box): from then on the whole bitmap counts.
    bool lost = false;
};

thread_local DrawnArea tDrawnArea;

// The drawing being watched on this thread, and the time its groups and masks bought it so far.
struct LayerAllowance {
    DrawingWatch* watch = nullptr;
    double seconds = 0;
};

thread_local LayerAllowance tLayers;

// Watches the drawing on this thread while it lives.
class WatchedDrawing {
public:
    explicit WatchedDrawing(DrawingWatch& watch) { tLayers = LayerAllowance{&watch, 0}; }
    ~WatchedDrawing() { tLayers.watch = nullptr; }
    WatchedDrawing(const WatchedDrawing&) = delete;
    WatchedDrawing& operator=(const WatchedDrawing&) = delete;
};

void allowForLayer();

// The box in device space that what is drawn now can reach.
fz_rect drawnBox() {
    const DrawnArea& area = tDrawnArea;
    return area.lost || area.boxes.empty() ? area.bitmap : area.boxes.back();
}

// The group or mask just begun buys the drawing the time of its pixels (those of the box it is
// drawn in).
void allowForLayer() {
    LayerAllowance& layers = tLayers;
    if (!layers.watch) return;
    const fz_rect box = drawnBox();
    if (!(box.x1 > box.x0 && box.y1 > box.y0)) return;
    const double pixels = (static_cast<double>(box.x1) - box.x0) * (static_cast<double>(box.y1) - box.y0);
    const double more = std::min(pixels * kSecondsPerLayerPixel, kMostSecondsForLayers - layers.seconds);
    if (!(more > 0)) return;
    layers.seconds += more;
    layers.watch->allow(std::chrono::nanoseconds(toInt<std::int64_t>(more * 1e9)));
}

// Plain code: these run inside MuPDF's error handling, after the device's own call returned; no
// C++ exception may leave them.
void enterBox(fz_rect box, bool within = true) {
    DrawnArea& area = tDrawnArea;
    try {
        area.boxes.push_back(within ? fz_intersect_rect(drawnBox(), box) : box);
    } catch (...) {
        area.lost = true;
    }
}

void leaveBox() {
    DrawnArea& area = tDrawnArea;
    if (!area.boxes.empty()) area.boxes.pop_back();
}

void enteredClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    tDrawnArea.clipText(ctx, dev, text, ctm, scissor);
    enterBox(fz_intersect_rect(fz_bound_text(ctx, text, nullptr, ctm), scissor));
}

void enteredClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_rect scissor) {
    tDrawnArea.clipStrokeText(ctx, dev, text, stroke, ctm, scissor);
    enterBox(fz_intersect_rect(fz_bound_text(ctx, text, stroke, ctm), scissor));
}

void enteredClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    tDrawnArea.clipImageMask(ctx, dev, image, ctm, scissor);
    enterBox(fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), scissor));
}

void leftClip(fz_context* ctx, fz_device* dev) {
    leaveBox();
    tDrawnArea.popClip(ctx, dev);
}

void enteredMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* space,
                 const float* backdrop, fz_color_params params) {
    tDrawnArea.beginMask(ctx, dev, area, luminosity, space, backdrop, params);
    ++tNesting.layers;
    enterBox(area);
    allowForLayer();
    try {
        tDrawnArea.masks.push_back(area);
    } catch (...) {
        tDrawnArea.lost = true;
    }
}

// The mask's content ends; the mask is a clip of its area from now on, until its pop_clip.
void endedMask(fz_context* ctx, fz_device* dev) {
    tDrawnArea.endMask(ctx, dev);
    --tNesting.layers;
    DrawnArea& area = tDrawnArea;
    const fz_rect mask = area.masks.empty() ? area.bitmap : area.masks.back();
    if (!area.masks.empty()) area.masks.pop_back();
    leaveBox();
    enterBox(mask);
}

void enteredGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* space, int isolated, int knockout,
                  int blendmode, float alpha) {
    tDrawnArea.beginGroup(ctx, dev, area, space, isolated, knockout, blendmode, alpha);
    enterBox(area);
    allowForLayer();
}

void leftGroup(fz_context* ctx, fz_device* dev) {
    leaveBox();
    tDrawnArea.endGroup(ctx, dev);
}

#define KX_FOLLOW(field, kept, wrapper)    \
    do {                                    \
        tDrawnArea.kept = device->field;    \
        if (device->field) device->field = wrapper; \
    } while (0)

// Follows the device's clips, groups and masks for one drawing on this thread (its path clips are
// followed by the path guard, its tiles by the tile guard).
void followDrawnArea(fz_device* device, fz_rect bitmap) {
    DrawnArea& area = tDrawnArea;
    area.bitmap = bitmap;
    area.boxes.clear();
    area.masks.clear();
    area.lost = false;
    // A clip is pushed and popped in turn: the device's pops are followed only where its pushes are.
    if (!device->pop_clip) return;
    KX_FOLLOW(clip_text, clipText, enteredClipText);
    KX_FOLLOW(clip_stroke_text, clipStrokeText, enteredClipStrokeText);
    KX_FOLLOW(clip_image_mask, clipImageMask, enteredClipImageMask);
    KX_FOLLOW(pop_clip, popClip, leftClip);
    if (device->begin_mask && device->end_mask) {
        KX_FOLLOW(begin_mask, beginMask, enteredMask);
        KX_FOLLOW(end_mask, endMask, endedMask);
    }
    if (device->begin_group && device->end_group) {
        KX_FOLLOW(begin_group, beginGroup, enteredGroup);
        KX_FOLLOW(end_group, endGroup, leftGroup);
    }
}

#undef KX_FOLLOW

// ---- Tiling patterns that repeat without end ----
//
// The draw device repeats a tiling pattern's tile over the filled area once per period, however
// small the period is in device space, and does not look at the cookie while it does: a step of a
// thousandth of a unit over a page is billions of copies. The device's tile operations are wrapped:
// a tile that would be repeated more often than any real pattern is, is not tiled; its cell is
// then drawn once where it stands (the renderer draws the cell's content straight into the page
// when the device does not take the tile).

constexpr double kMaxTileCopies = 1 << 20;

struct TileGuard {
    fz_device* device = nullptr;
    int (*beginTile)(fz_context*, fz_device*, fz_rect, fz_rect, float, float, fz_matrix, int) = nullptr;
    void (*endTile)(fz_context*, fz_device*) = nullptr;
    // Per open tile: the device took it; it is drawn where it stands; its cell is left out, nested
    // past kMostNesting.
    enum Open : char { Taken, InPlace, Skipped };
    std::vector<Open> open;
};

thread_local TileGuard tTileGuard;

int guardedBeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
                     fz_matrix ctm, int id) {
    TileGuard& guard = tTileGuard;
    if (tNesting.depth() >= kMostNesting) {
        // As a tile the device has drawn before: the interpreter does not run the cell.
        guard.open.push_back(TileGuard::Skipped);
        ++tNesting.cellsLeftOut;
        return 1;
    }
    const double period = std::fabs(static_cast<double>(ctm.a) * ctm.d - static_cast<double>(ctm.b) * ctm.c) *
                          std::fabs(static_cast<double>(xstep) * ystep);
    const double covered = (static_cast<double>(area.x1) - area.x0) * (static_cast<double>(area.y1) - area.y0);
    const double copies = covered / period;
    const bool take = std::isfinite(copies) && copies <= kMaxTileCopies;
    guard.open.push_back(take ? TileGuard::Taken : TileGuard::InPlace);
    const int cached = take ? guard.beginTile(ctx, dev, area, view, xstep, ystep, ctm, id) : 0;
    ++tNesting.layers;
    // A tile taken is drawn into a cell of its own; one not taken, where it stands.
    enterBox(take ? tDrawnArea.bitmap : drawnBox(), false);
    return cached;
}

void guardedEndTile(fz_context* ctx, fz_device* dev) {
    TileGuard& guard = tTileGuard;
    TileGuard::Open open = TileGuard::Taken;
    if (!guard.open.empty()) {
        open = guard.open.back();
        guard.open.pop_back();
    }
    if (open == TileGuard::Skipped) return;
    --tNesting.layers;
    leaveBox();
    if (open == TileGuard::Taken) guard.endTile(ctx, dev);
}

// Wraps the device's tile operations for one drawing on this thread (plain functions: they run
// inside the renderer's error handling, where no object with a destructor may live).
void guardTiles(fz_device* device) {
    TileGuard& guard = tTileGuard;
    guard.device = device;
    guard.beginTile = device->begin_tile;
    guard.endTile = device->end_tile;
    guard.open.clear();
    if (device->begin_tile && device->end_tile) {
        device->begin_tile = guardedBeginTile;
        device->end_tile = guardedEndTile;
    }
}

void releaseTileGuard() {
    tTileGuard.device = nullptr;
    tTileGuard.open.clear();
}

// ---- Meshes drawn in pieces ----
//
// The draw device paints a mesh shading (free-form and lattice triangles, Coons and tensor
// patches) in one call that does not look at the cookie: a mesh of millions of triangles over the
// page draws for minutes past the page's time limit, and holds a cancel as long. The device's
// shading fill is wrapped: a mesh is taken apart into its triangles (as the device itself takes
// it apart, in the shading's own space), and the triangles are given to the device as meshes of
// their own, a piece at a time, with a look at the cookie between two pieces and at each triangle.
// Each piece keeps the shading's space, bounds, colours and function, so that the page looks as
// it did when drawn in one call but for a pixel or a level of colour here and there (a piece's
// corners are written in the shading's bounds and read back in single precision). A mesh that the
// device draws within a few hundredths of a second (counted first, without drawing) is given to
// it whole, as it was: a real page's mesh, of some thousands of triangles, is drawn exactly as
// before.
//
// A mesh drawn in pieces is drawn up to kMeshPagesOfPixels times the page's pixels (its triangles'
// areas added up), as the pictures of the other outputs draw a mesh: a real mesh covers what it
// shades about once, while one shading of 20,000 patches each over the page drew until the page's
// time ran out and the page was lost. The rest of such a mesh is left out, and noted.

constexpr int kMeshPieceTriangles = 1024;
// Pixels a piece may cover at most (its triangles' areas added up) before it is drawn.
constexpr double kMeshPiecePixels = 4e6;
// A mesh of at most so many triangles, covering at most so many pixels, is drawn in one call.
constexpr int kMeshWholeTriangles = 64 * kMeshPieceTriangles;
constexpr double kMeshWholePixels = 8 * kMeshPiecePixels;
constexpr double kMeshPagesOfPixels = 16;
constexpr double kLeastMeshPixels = 16.0 * 1024 * 1024;

struct MeshGuard {
    void (*fillShade)(fz_context*, fz_device*, fz_shade*, fz_matrix, float, fz_color_params) = nullptr;
    const fz_cookie* cookie = nullptr;
    double pagePixels = 0;  // of the bitmap: what one triangle can cover at most
    // The piece being gathered: its vertices in the shading's space, three a triangle.
    std::vector<fz_vertex> vertices;
    double pixels = 0;
    int components = 0;
    fz_shade* shade = nullptr;  // the mesh taken apart
    fz_device* device = nullptr;
    fz_matrix ctm{};
    double pixelsPerUnit = 0;  // of the shading's space on the bitmap
    float alpha = 1;
    fz_color_params params{};
    bool backgroundDone = false;
    int triangles = 0;      // counted by countMeshTriangle
    bool tooLarge = false;  // the count went past the bounds of a mesh drawn whole
    double budget = kLeastMeshPixels;  // the pixels one mesh is drawn with at most
    double spent = 0;                  // by the mesh being drawn in pieces
    bool pastBudget = false;           // it went past them
    std::uint64_t cut = 0;             // meshes of this drawing cut at their budget
};

thread_local MeshGuard tMeshGuard;

bool isAborted(const fz_cookie* cookie) {
    return cookie && std::atomic_ref<const int>(cookie->abort).load(std::memory_order_relaxed) != 0;
}

void appendBits(fz_context* ctx, fz_buffer* buffer, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        fz_append_byte(ctx, buffer, static_cast<int>((value >> shift) & 0xff));
}

// `v` in the range lo..hi as an unsigned number of `bits` bits, as a mesh's data gives it.
std::uint32_t encodeIn(float v, float lo, float hi, double most) {
    double t = hi == lo ? 0.0 : (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    return static_cast<std::uint32_t>(t * most + 0.5);
}

// The gathered triangles as a free-form mesh of the shading's space, bounds, colour space, ranges
// and function: 32-bit coordinates and 16-bit colours within the shading's own ranges.
fz_shade* pieceOfMesh(fz_context* ctx) {
    const MeshGuard& guard = tMeshGuard;
    const fz_shade* whole = guard.shade;
    fz_buffer* data;
    fz_shade* piece;
    fz_var(data);
    fz_var(piece);
    data = fz_new_buffer(ctx, guard.vertices.size() * (9 + 2 * static_cast<size_t>(guard.components)));
    piece = nullptr;
    fz_try(ctx) {
        for (const fz_vertex& v : guard.vertices) {
            fz_append_byte(ctx, data, 0);  // a new triangle each three vertices
            appendBits(ctx, data, encodeIn(v.p.x, whole->u.m.x0, whole->u.m.x1, 4294967295.0), 4);
            appendBits(ctx, data, encodeIn(v.p.y, whole->u.m.y0, whole->u.m.y1, 4294967295.0), 4);
            for (int i = 0; i < guard.components; ++i)
                appendBits(ctx, data, encodeIn(v.c[i], whole->u.m.c0[i], whole->u.m.c1[i], 65535.0), 2);
        }
        piece = fz_malloc_struct(ctx, fz_shade);
        *piece = *whole;
        FZ_INIT_STORABLE(piece, 1, fz_drop_shade_imp);
        piece->colorspace = nullptr;
        piece->buffer = nullptr;
        piece->type = FZ_MESH_TYPE4;
        piece->u.m.vprow = 0;
        piece->u.m.bpflag = 8;
        piece->u.m.bpcoord = 32;
        piece->u.m.bpcomp = 16;
        // The background of a pattern's shading is painted once, with the first piece.
        piece->use_background = whole->use_background && !guard.backgroundDone;
        piece->colorspace = fz_keep_colorspace(ctx, whole->colorspace);
        piece->buffer = fz_malloc_struct(ctx, fz_compressed_buffer);
        piece->buffer->params.type = FZ_IMAGE_RAW;
        piece->buffer->buffer = data;
        data = nullptr;
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, data);
        fz_drop_shade(ctx, piece);
        fz_rethrow(ctx);
    }
    return piece;
}

void drawPieceOfMesh(fz_context* ctx) {
    MeshGuard& guard = tMeshGuard;
    if (guard.vertices.empty()) return;
    fz_shade* piece = pieceOfMesh(ctx);
    guard.vertices.clear();
    guard.pixels = 0;
    fz_try(ctx) { guard.fillShade(ctx, guard.device, piece, guard.ctm, guard.alpha, guard.params); }
    fz_always(ctx) { fz_drop_shade(ctx, piece); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    guard.backgroundDone = true;
    if (isAborted(guard.cookie)) fz_throw(ctx, FZ_ERROR_ABORT, "drawing abandoned");
}

// The area a triangle covers on the bitmap, in pixels (at most the bitmap's).
double trianglePixels(const fz_vertex* a, const fz_vertex* b, const fz_vertex* c) {
    const MeshGuard& guard = tMeshGuard;
    const double area = std::fabs((static_cast<double>(b->p.x) - a->p.x) * (static_cast<double>(c->p.y) - a->p.y) -
                                  (static_cast<double>(c->p.x) - a->p.x) * (static_cast<double>(b->p.y) - a->p.y)) /
                        2 * guard.pixelsPerUnit;
    return std::isfinite(area) ? std::min(area, guard.pagePixels) : guard.pagePixels;
}

void skipMeshVertex(fz_context*, void*, fz_vertex*, const float*) {}

void countMeshTriangle(fz_context* ctx, void*, fz_vertex* a, fz_vertex* b, fz_vertex* c) {
    MeshGuard& guard = tMeshGuard;
    if (isAborted(guard.cookie)) fz_throw(ctx, FZ_ERROR_ABORT, "drawing abandoned");
    guard.pixels += trianglePixels(a, b, c);
    if (++guard.triangles > kMeshWholeTriangles || guard.pixels > kMeshWholePixels) {
        guard.tooLarge = true;
        fz_throw(ctx, FZ_ERROR_ABORT, "a mesh drawn in pieces");
    }
}

// The mesh is small enough to be drawn in one call: its triangles are counted (the count stops at
// the bounds). False also when it cannot be read to its end: the pieces draw what can be read.
// Throws when the drawing is abandoned meanwhile.
bool drawnWhole(fz_context* ctx, fz_shade* shade) {
    MeshGuard& guard = tMeshGuard;
    guard.triangles = 0;
    guard.pixels = 0;
    guard.tooLarge = false;
    bool whole;
    fz_var(whole);
    whole = false;
    fz_try(ctx) {
        fz_process_shade(ctx, shade, fz_identity, fz_infinite_rect, skipMeshVertex, countMeshTriangle, nullptr);
        whole = true;
    }
    fz_catch(ctx) {
        if (!guard.tooLarge && isAborted(guard.cookie)) fz_rethrow(ctx);
    }
    guard.pixels = 0;
    return whole;
}

void keepMeshVertex(fz_context*, void*, fz_vertex* v, const float* c) {
    std::copy(c, c + tMeshGuard.components, v->c);
}

void keepMeshTriangle(fz_context* ctx, void*, fz_vertex* a, fz_vertex* b, fz_vertex* c) {
    MeshGuard& guard = tMeshGuard;
    if (isAborted(guard.cookie)) fz_throw(ctx, FZ_ERROR_ABORT, "drawing abandoned");
    const double pixels = trianglePixels(a, b, c);
    guard.spent += pixels;
    if (guard.spent > guard.budget) {
        guard.pastBudget = true;
        fz_throw(ctx, FZ_ERROR_ABORT, "a mesh past its budget");
    }
    guard.vertices.push_back(*a);
    guard.vertices.push_back(*b);
    guard.vertices.push_back(*c);
    guard.pixels += pixels;
    if (guard.vertices.size() >= 3 * static_cast<size_t>(kMeshPieceTriangles) || guard.pixels >= kMeshPiecePixels)
        drawPieceOfMesh(ctx);
}

// Takes the mesh apart into pieces, drawn as they are gathered, up to the budget: what lies past
// it is left out (and counted). Throws when the drawing is abandoned meanwhile.
void cutAtTheBudget(fz_context* ctx, fz_shade* shade) {
    fz_try(ctx) { fz_process_shade(ctx, shade, fz_identity, fz_infinite_rect, keepMeshVertex, keepMeshTriangle, nullptr); }
    fz_catch(ctx) {
        if (!tMeshGuard.pastBudget) fz_rethrow(ctx);
        ++tMeshGuard.cut;
    }
}

void guardedFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                      fz_color_params params) {
    MeshGuard& guard = tMeshGuard;
    if (!shade || shade->type < FZ_MESH_TYPE4 || shade->type > FZ_MESH_TYPE7 || guard.shade) {
        guard.fillShade(ctx, dev, shade, ctm, alpha, params);
        return;
    }
    const fz_matrix m = fz_concat(shade->matrix, ctm);
    guard.shade = shade;
    guard.device = dev;
    guard.ctm = ctm;
    guard.pixelsPerUnit = std::fabs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c);
    guard.params = params;
    guard.backgroundDone = false;
    guard.components = shade->use_function ? 1 : fz_colorspace_n(ctx, shade->colorspace);
    guard.components = std::clamp(guard.components, 0, static_cast<int>(FZ_MAX_COLORS));
    guard.vertices.clear();
    guard.pixels = 0;
    // Translucent, the pieces are painted opaque into a group that is laid on the page once, as the
    // device lays a whole mesh: where triangles of two pieces overlap, the later one covers.
    const bool grouped = alpha < 1;
    guard.alpha = grouped ? 1.0f : alpha;
    // A group begun is ended however the mesh ends: left open, what the page draws after it would
    // be drawn into it.
    bool begun;
    fz_var(begun);
    begun = false;
    fz_try(ctx) {
        if (drawnWhole(ctx, shade)) {
            guard.fillShade(ctx, dev, shade, ctm, alpha, params);
        } else {
            if (grouped) {
                fz_begin_group(ctx, dev, fz_bound_shade(ctx, shade, ctm), nullptr, 1, 0, FZ_BLEND_NORMAL, alpha);
                begun = true;
            }
            guard.spent = 0;
            guard.pastBudget = false;
            cutAtTheBudget(ctx, shade);
            drawPieceOfMesh(ctx);
            if (begun) {
                begun = false;
                fz_end_group(ctx, dev);
            }
        }
    }
    fz_always(ctx) {
        guard.shade = nullptr;
        guard.vertices.clear();
    }
    fz_catch(ctx) {
        if (!begun) fz_rethrow(ctx);
        const int code = fz_caught(ctx);
        char message[256];
        std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
        fz_try(ctx) { fz_end_group(ctx, dev); }
        fz_catch(ctx) {}
        fz_throw(ctx, code, "%s", message);
    }
}

// Wraps the draw device's shading fill for one drawing on this thread, of `height` rows of a
// bitmap of `pageHeight`.
void guardMeshes(fz_device* device, const fz_cookie* cookie, int width, int height, int pageHeight) {
    MeshGuard& guard = tMeshGuard;
    guard.cookie = cookie;
    guard.pagePixels = static_cast<double>(width) * height;
    guard.budget = std::max(kMeshPagesOfPixels * width * pageHeight, kLeastMeshPixels);
    guard.cut = 0;
    guard.shade = nullptr;
    guard.vertices.reserve(3 * static_cast<size_t>(kMeshPieceTriangles));
    guard.fillShade = device->fill_shade;
    if (device->fill_shade) device->fill_shade = guardedFillShade;
}

// ---- Paths that cost more than any real page ----
//
// Filling or stroking a path costs the draw device a step for every row of pixels each edge
// crosses within the page, and more where edges cross each other: one path of a few hundred
// thousand segments across the page takes minutes, and stroked, an edge list of gigabytes, however
// small its file; so do a few dozen such paths of a few thousand segments each. The rows crossed by
// the edges of the page's paths, within the box the device draws each of them in (DrawnArea), are
// counted against the budget of a bitmap of the page's size
// (kx::BitmapContext::edgeRowBudget), which grows with the resolution. A path that would go past it,
// or past the most one path may take (kx::BitmapContext::kMostPathRows), is drawn simplified to the
// pixels (kx::PixelPathSimplifier), a stroke in pieces, and cut off where the budget ends. A
// clip path is scan converted once, into the mask that what is painted under it goes through, and
// counted once; a rectangle upright on the page is only a box for the device, and costs nothing. A
// clip past the budget lets nothing through. What is left out is noted (kx::LeftOut).

struct PathGuard {
    void (*fillPath)(fz_context*, fz_device*, const fz_path*, int, fz_matrix, fz_colorspace*, const float*, float,
                     fz_color_params) = nullptr;
    void (*strokePath)(fz_context*, fz_device*, const fz_path*, const fz_stroke_state*, fz_matrix, fz_colorspace*,
                       const float*, float, fz_color_params) = nullptr;
    void (*clipPath)(fz_context*, fz_device*, const fz_path*, int, fz_matrix, fz_rect) = nullptr;
    void (*clipStrokePath)(fz_context*, fz_device*, const fz_path*, const fz_stroke_state*, fz_matrix,
                           fz_rect) = nullptr;
    double edgeRows = 0;  // of the paths drawn so far
    double budget = kx::BitmapContext::kLeastEdgeRows;
    double width = 0, height = 0;  // of the page's bitmap
};

thread_local PathGuard tPathGuard;

// The rows between y0 and y1 (device space) within the box the device draws in now.
double rowsBetween(double y0, double y1, const fz_rect& box) {
    const double top = std::max(0.0, static_cast<double>(box.y0));
    const double bottom = std::max(top, std::min(tPathGuard.height, static_cast<double>(box.y1)));
    return std::fabs(std::clamp(y1, top, bottom) - std::clamp(y0, top, bottom));
}

// The rows a path's edges span in device space within the bitmap; a curve counts as its control
// polygon. Also whether the path is one rectangle upright in device space.
struct EdgeRows {
    fz_matrix ctm;
    // The rows counted are those within the box the device draws in.
    fz_rect box = drawnBox();
    fz_point current{}, start{};
    double spans = 0, edges = 0;
    // The length of the path in user space (a curve as its control polygon), where a dash pattern
    // is laid out.
    fz_point userCurrent{}, userStart{};
    double length = 0;
    int moves = 0, lines = 0, closes = 0, curves = 0;
    fz_point corners[5]{};

    void to(float x, float y) {
        const fz_point p = fz_transform_point(fz_make_point(x, y), ctm);
        spans += rowsBetween(current.y, p.y, box);
        current = p;
        length += std::hypot(static_cast<double>(x) - userCurrent.x, static_cast<double>(y) - userCurrent.y);
        userCurrent = fz_make_point(x, y);
    }
    bool isUprightRect() const {
        if (moves != 1 || curves != 0 || closes > 1 || (lines != 3 && lines != 4)) return false;
        if (lines == 4 && !(corners[4].x == corners[0].x && corners[4].y == corners[0].y)) return false;
        for (int i = 0; i < 4; ++i) {
            const fz_point a = corners[i], b = corners[(i + 1) % 4], c = corners[(i + 2) % 4];
            const bool level = a.y == b.y, plumb = a.x == b.x, nextLevel = b.y == c.y, nextPlumb = b.x == c.x;
            if (!(level && nextPlumb) && !(plumb && nextLevel)) return false;
        }
        return true;
    }
};

EdgeRows& rowsOf(void* arg) { return *static_cast<EdgeRows*>(arg); }

void rowsMoveTo(fz_context*, void* arg, float x, float y) {
    EdgeRows& r = rowsOf(arg);
    r.current = r.start = fz_transform_point(fz_make_point(x, y), r.ctm);
    r.userCurrent = r.userStart = fz_make_point(x, y);
    if (r.moves++ == 0) r.corners[0] = r.current;
}

void rowsLineTo(fz_context*, void* arg, float x, float y) {
    EdgeRows& r = rowsOf(arg);
    r.to(x, y);
    r.edges += 1;
    if (++r.lines < 5) r.corners[r.lines] = r.current;
}

void rowsCurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    EdgeRows& r = rowsOf(arg);
    r.to(x1, y1);
    r.to(x2, y2);
    r.to(x3, y3);
    r.edges += 1;
    r.curves += 1;
}

void rowsClose(fz_context*, void* arg) {
    EdgeRows& r = rowsOf(arg);
    r.spans += rowsBetween(r.start.y, r.current.y, r.box);
    r.current = r.start;
    r.length += std::hypot(static_cast<double>(r.userStart.x) - r.userCurrent.x,
                           static_cast<double>(r.userStart.y) - r.userCurrent.y);
    r.userCurrent = r.userStart;
    r.edges += 1;
    r.closes += 1;
}

EdgeRows edgeRowsOf(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
    const fz_path_walker walker = {rowsMoveTo, rowsLineTo, rowsCurveTo, rowsClose, nullptr, nullptr, nullptr, nullptr};
    EdgeRows rows{ctm};
    fz_walk_path(ctx, path, &walker, &rows);
    return rows;
}

// The width in pixels of a stroke; a negative width for a fill.
double strokePixels(const fz_stroke_state* stroke, fz_matrix ctm) {
    return stroke ? std::fabs(static_cast<double>(stroke->linewidth) * fz_matrix_expansion(ctm)) : -1.0;
}

double costOf(const EdgeRows& rows, double width) {
    return width >= 0 ? kx::BitmapContext::strokeRows(rows.spans, rows.edges, width)
                      : kx::BitmapContext::fillRows(rows.spans, rows.edges);
}

// Whether the cost fits in what is left of the page's budget; it is counted in when it does.
bool take(double cost) {
    if (!std::isfinite(cost) || cost > tPathGuard.budget - tPathGuard.edgeRows) return false;
    tPathGuard.edgeRows += cost;
    return true;
}

// Whether a path of this cost may be drawn as it is given: within the most one path may take, and
// within what is left of the page's budget; it is counted in when it may.
bool takeWhole(double cost) { return cost <= kx::BitmapContext::kMostPathRows && take(cost); }

fz_path* newPathOrNull(fz_context* ctx) {
    fz_path* path;
    fz_var(path);
    path = nullptr;
    fz_try(ctx) { path = fz_new_path(ctx); }
    fz_catch(ctx) { path = nullptr; }
    return path;
}

// Builds the simplified path in user space (the device points taken back through the inverse of
// the path's transform). MuPDF's calls are guarded here: an error leaves the path as it stands.
class UserPathSink : public kx::PixelPathSimplifier::Sink {
public:
    // A stroke is made of pieces of `pieceEdges` edges each (none for a fill), stroked one after
    // another: the scan converter sorts all the edges that cross a row again wherever two of them
    // cross, and the pieces of a line over thousands of columns each cross a few rows only.
    UserPathSink(fz_context* ctx, fz_matrix toUser, int pieceEdges)
        : ctx_(ctx), toUser_(toUser), pieceEdges_(pieceEdges) {}
    void moveTo(kx::Point p) override {
        start_ = last_ = before_ = p;
        split_ = false;
        if ((paths_.empty() || (pieceEdges_ > 0 && edges_ >= pieceEdges_)) && !newPiece()) return;
        add(0, p);
    }
    void lineTo(kx::Point p) override {
        if (pieceEdges_ > 0 && edges_ >= pieceEdges_) {
            // The new piece takes the last edge again, so that the join at its end is drawn.
            if (!newPiece()) return;
            split_ = true;
            add(0, before_);
            if (!(before_ == last_)) add(1, last_);
        }
        add(1, p);
        before_ = last_;
        last_ = p;
        ++edges_;
    }
    void close() override {
        if (split_) add(1, start_);
        else add(2, {});
        before_ = last_;
        last_ = start_;
        ++edges_;
    }
    std::vector<fz_path*> paths_;

private:
    // A fill is one path; a stroke starts a new piece every pieceEdges edges.
    bool newPiece() {
        fz_path* path = newPathOrNull(ctx_);
        if (!path) return false;
        paths_.push_back(path);
        edges_ = 0;
        return true;
    }
    void add(int op, kx::Point p) {
        if (paths_.empty()) return;
        fz_path* path = paths_.back();
        const fz_point u = fz_transform_point(fz_make_point(static_cast<float>(p.x), static_cast<float>(p.y)), toUser_);
        fz_try(ctx_) {
            if (op == 0) fz_moveto(ctx_, path, u.x, u.y);
            else if (op == 1) fz_lineto(ctx_, path, u.x, u.y);
            else fz_closepath(ctx_, path);
        }
        fz_catch(ctx_) {}
    }
    fz_context* ctx_;
    fz_matrix toUser_;
    int pieceEdges_;
    int edges_ = 0;
    bool split_ = false;
    kx::Point start_{}, last_{}, before_{};
};

class NullSink : public kx::PixelPathSimplifier::Sink {
public:
    void moveTo(kx::Point) override {}
    void lineTo(kx::Point) override {}
    void close() override {}
};

struct SimplifyWalk {
    fz_matrix ctm;
    kx::PixelPathSimplifier* simple;
    kx::Point device(float x, float y) const {
        const fz_point p = fz_transform_point(fz_make_point(x, y), ctm);
        return {p.x, p.y};
    }
};

SimplifyWalk& walkOf(void* arg) { return *static_cast<SimplifyWalk*>(arg); }
void simpleMoveTo(fz_context*, void* arg, float x, float y) { walkOf(arg).simple->moveTo(walkOf(arg).device(x, y)); }
void simpleLineTo(fz_context*, void* arg, float x, float y) { walkOf(arg).simple->lineTo(walkOf(arg).device(x, y)); }
void simpleCurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    SimplifyWalk& w = walkOf(arg);
    w.simple->curveTo(w.device(x1, y1), w.device(x2, y2), w.device(x3, y3));
}
void simpleClose(fz_context*, void* arg) { walkOf(arg).simple->close(); }

// What of a path simplified to the pixels was cut off at the budget: whether anything was, and how
// many of its segments, of how many.
struct PathCut {
    bool cut = true;
    std::uint64_t segmentsLeftOut = 0, segments = 0;
};

// The path simplified to the pixels within what is left of the budget (counted in), as one path for
// a fill and in pieces for a stroke (`width` of zero or more); none when nothing of it fits. `cut`
// says what of it was left out.
std::vector<fz_path*> simplifiedPath(fz_context* ctx, const fz_path* path, fz_matrix ctm, double width, PathCut& cut) {
    cut = PathCut{};
    const double det = static_cast<double>(ctm.a) * ctm.d - static_cast<double>(ctm.b) * ctm.c;
    if (!(std::fabs(det) > 1e-12)) return {};
    const fz_path_walker walker = {simpleMoveTo, simpleLineTo, simpleCurveTo, simpleClose,
                                   nullptr,      nullptr,      nullptr,       nullptr};
    // The simplified path's edges first: a path that keeps more than a line through the pixels can
    // is cut at the most one path may take.
    NullSink none;
    kx::PixelPathSimplifier probe(none, tPathGuard.height, width, std::numeric_limits<double>::infinity());
    SimplifyWalk probeWalk{ctm, &probe};
    fz_try(ctx) { fz_walk_path(ctx, path, &walker, &probeWalk); }
    fz_catch(ctx) {}
    probe.finish();
    double limit = std::max(0.0, tPathGuard.budget - tPathGuard.edgeRows);
    if (probe.edges() > kx::BitmapContext::kSimplifiedEdgesPerPixel * (tPathGuard.width + tPathGuard.height))
        limit = std::min(limit, kx::BitmapContext::kMostPathRows);
    UserPathSink sink(ctx, fz_invert_matrix(ctm), width >= 0 ? 256 : 0);
    kx::PixelPathSimplifier simple(sink, tPathGuard.height, width, limit);
    SimplifyWalk walk{ctm, &simple};
    fz_try(ctx) { fz_walk_path(ctx, path, &walker, &walk); }
    fz_catch(ctx) {}
    simple.finish();
    EdgeRows rows{ctm};
    rows.spans = simple.spans();
    rows.edges = simple.edges();
    cut.cut = simple.cut();
    cut.segments = simple.segments();
    // A cut that falls behind the last segment fed still leaves out the end of it.
    if (cut.cut) cut.segmentsLeftOut = std::max<std::uint64_t>(1, simple.segmentsLeftOut());
    if (!simple.emitted()) {
        for (fz_path* p : sink.paths_) fz_drop_path(ctx, p);
        return {};
    }
    tPathGuard.edgeRows += costOf(rows, width);
    return std::move(sink.paths_);
}

// The paint of a translucent stroke drawn in pieces: the pieces meet and cross each other, so
// they are stroked opaque into a mask over `reach` (device space), through which the colour is
// painted once, as the whole path would be.
struct OncePaint {
    fz_rect reach;
    fz_colorspace* space;
    const float* color;
    float alpha;
    fz_color_params params;
};

// Draws each held path with `draw` (through a mask painted once when `once` is given), and drops
// them all, also when the renderer throws.
template <typename Draw>
void drawHeld(fz_context* ctx, fz_device* dev, fz_path** held, size_t count, Draw& draw, const OncePaint* once) {
    size_t i;
    fz_var(i);
    fz_path* area;
    fz_var(area);
    i = 0;
    area = nullptr;
    fz_try(ctx) {
        if (once) {
            area = fz_new_path(ctx);
            fz_rectto(ctx, area, once->reach.x0, once->reach.y0, once->reach.x1, once->reach.y1);
            fz_begin_mask(ctx, dev, once->reach, 0, nullptr, nullptr, once->params);
        }
        for (; i < count; ++i) draw(held[i]);
        if (once) {
            fz_end_mask(ctx, dev);
            tPathGuard.fillPath(ctx, dev, area, 0, fz_identity, once->space, once->color, once->alpha, once->params);
            fz_pop_clip(ctx, dev);
        }
    }
    fz_always(ctx) {
        fz_drop_path(ctx, area);
        for (size_t k = 0; k < count; ++k) fz_drop_path(ctx, held[k]);
        delete[] held;
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Draws the pieces with `draw`; plain code between the renderer's error handling: the pieces are
// held in a plain array while they are drawn.
template <typename Draw>
void drawPieces(fz_context* ctx, fz_device* dev, std::vector<fz_path*>&& pieces, const PathCut& cut, Draw draw,
                const OncePaint* once = nullptr) {
    if (pieces.empty()) {
        kx::LeftOut::note("paths past the drawing budget of a picture");
        return;
    }
    if (cut.cut)
        kx::LeftOut::note(kx::BitmapContext::kSegmentsLeftOut, cut.segmentsLeftOut,
                          std::max(cut.segments, cut.segmentsLeftOut));
    fz_path** held = new fz_path*[pieces.size()];
    const size_t count = pieces.size();
    std::copy(pieces.begin(), pieces.end(), held);
    std::vector<fz_path*>().swap(pieces);
    drawHeld(ctx, dev, held, count, draw, once);
}

void guardedFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                     fz_colorspace* space, const float* color, float alpha, fz_color_params params) {
    if (takeWhole(costOf(edgeRowsOf(ctx, path, ctm), -1))) {
        tPathGuard.fillPath(ctx, dev, path, evenOdd, ctm, space, color, alpha, params);
        return;
    }
    PathCut cut;
    std::vector<fz_path*> pieces = simplifiedPath(ctx, path, ctm, -1, cut);
    drawPieces(ctx, dev, std::move(pieces), cut, [&](fz_path* piece) {
        tPathGuard.fillPath(ctx, dev, piece, evenOdd, ctm, space, color, alpha, params);
    });
}

// ---- Dashes finer than any real page's ----
//
// MuPDF draws a dashed stroke as a piece of outline for each dash, all held until the stroke is
// drawn: a line across the page under a pattern of a hundred thousand dashes of a hundred-thousandth
// of a point took gigabytes, however short its content. A stroke whose dashes alone would take it
// past the most one path may take (kx::BitmapContext::kMostPathRows) is drawn solid, the look of
// dashes far finer than a pixel, and noted (kx::LeftOut). The dashes of a real page (a few for each
// point of a line) stay far within it.

// The pieces the stroke's dash pattern cuts the path into, over its whole length; 0 for no dashes.
double dashPieces(const EdgeRows& rows, const fz_stroke_state* stroke) {
    if (!stroke || stroke->dash_len <= 0) return 0;
    double pattern = 0;
    for (int i = 0; i < stroke->dash_len; ++i) pattern += std::fabs(static_cast<double>(stroke->dash_list[i]));
    if (stroke->dash_len % 2) pattern *= 2;
    const double entries = stroke->dash_len % 2 ? 2.0 * stroke->dash_len : stroke->dash_len;
    if (!(pattern > 0)) return 0;  // MuPDF draws a pattern of no length solid
    return rows.length / pattern * entries;
}

// Whether the stroke's dashes would take it past the most one path may take.
bool dashesPastTheBound(const EdgeRows& rows, const fz_stroke_state* stroke, double width) {
    const double pieces = dashPieces(rows, stroke);
    if (pieces == 0) return false;
    const double cost = kx::BitmapContext::strokeRows(rows.spans, rows.edges + pieces, width);
    return !std::isfinite(cost) || cost > kx::BitmapContext::kMostPathRows;
}

constexpr char kDashesDrawnSolid[] = "dash patterns too fine for the drawing budget of a picture, drawn solid";

// The stroke without its dashes (MuPDF throws).
fz_stroke_state* solidStroke(fz_context* ctx, const fz_stroke_state* stroke) {
    fz_stroke_state* solid = fz_clone_stroke_state(ctx, const_cast<fz_stroke_state*>(stroke));
    solid->dash_len = 0;
    solid->dash_phase = 0;
    return solid;
}

void guardedStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_colorspace* space, const float* color, float alpha, fz_color_params params) {
    const double width = strokePixels(stroke, ctm);
    const EdgeRows rows = edgeRowsOf(ctx, path, ctm);
    if (dashesPastTheBound(rows, stroke, width)) {
        kx::LeftOut::note(kDashesDrawnSolid);
        fz_stroke_state* solid = solidStroke(ctx, stroke);
        fz_try(ctx) { guardedStrokePath(ctx, dev, path, solid, ctm, space, color, alpha, params); }
        fz_always(ctx) { fz_drop_stroke_state(ctx, solid); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        return;
    }
    if (takeWhole(costOf(rows, width))) {
        tPathGuard.strokePath(ctx, dev, path, stroke, ctm, space, color, alpha, params);
        return;
    }
    PathCut cut;
    std::vector<fz_path*> pieces = simplifiedPath(ctx, path, ctm, width, cut);
    OncePaint once{fz_empty_rect, space, color, alpha, params};
    const bool translucent = alpha < 1 && pieces.size() > 1;
    if (translucent)
        for (fz_path* piece : pieces) once.reach = fz_union_rect(once.reach, fz_bound_path(ctx, piece, stroke, ctm));
    drawPieces(
        ctx, dev, std::move(pieces), cut,
        [&](fz_path* piece) {
            tPathGuard.strokePath(ctx, dev, piece, stroke, ctm, space, color, translucent ? 1.0f : alpha, params);
        },
        translucent ? &once : nullptr);
}

// Clips to nothing: an empty path, so that the clip is still pushed and popped in turn.
void clipToNothing(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect scissor) {
    fz_path* empty = fz_new_path(ctx);
    fz_try(ctx) { tPathGuard.clipPath(ctx, dev, empty, 0, ctm, scissor); }
    fz_always(ctx) { fz_drop_path(ctx, empty); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Whether a clip path may be drawn: an upright rectangle always, free; another path when its rows
// fit, counted once.
bool isClipDrawable(fz_context* ctx, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm) {
    const EdgeRows rows = edgeRowsOf(ctx, path, ctm);
    if (!stroke && rows.isUprightRect()) return true;
    if (take(costOf(rows, strokePixels(stroke, ctm)))) return true;
    kx::LeftOut::note("clips past the drawing budget of a picture");
    return false;
}

void guardedClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                     fz_rect scissor) {
    if (isClipDrawable(ctx, path, nullptr, ctm)) {
        tPathGuard.clipPath(ctx, dev, path, evenOdd, ctm, scissor);
        enterBox(fz_intersect_rect(fz_bound_path(ctx, path, nullptr, ctm), scissor));
    } else {
        clipToNothing(ctx, dev, ctm, scissor);
        enterBox(fz_empty_rect);
    }
}

void guardedClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_rect scissor) {
    if (isClipDrawable(ctx, path, stroke, ctm)) {
        tPathGuard.clipStrokePath(ctx, dev, path, stroke, ctm, scissor);
        enterBox(fz_intersect_rect(fz_bound_path(ctx, path, stroke, ctm), scissor));
    } else {
        clipToNothing(ctx, dev, ctm, scissor);
        enterBox(fz_empty_rect);
    }
}

// Wraps the device's path painting and clipping for one drawing on this thread.
void guardPaths(fz_device* device, int width, int height) {
    tPathGuard.budget = kx::BitmapContext::edgeRowBudget(width, height);
    tPathGuard.width = width;
    tPathGuard.height = height;
    tPathGuard.fillPath = device->fill_path;
    tPathGuard.strokePath = device->stroke_path;
    tPathGuard.clipPath = device->clip_path;
    tPathGuard.clipStrokePath = device->clip_stroke_path;
    tPathGuard.edgeRows = 0;
    if (device->fill_path) device->fill_path = guardedFillPath;
    if (device->stroke_path) device->stroke_path = guardedStrokePath;
    // A clip past the budget is replaced by an empty one, which needs the device's own path clip.
    if (device->clip_path) {
        device->clip_path = guardedClipPath;
        if (device->clip_stroke_path) device->clip_stroke_path = guardedClipStrokePath;
    }
}

// ---- What a page's content asks for ----
//
// Before a page is drawn its content stream and the content of each of its forms (once each) are
// read: their operators set the page's drawing time limit, and their nesting of q shows a page
// that would keep more saved graphics states than any real page does.

struct ContentWork {
    std::uint64_t operators = 0;
    // The deepest nesting of q of each stream, added up.
    std::uint64_t nesting = 0;
    // The bytes of content read, every stream together.
    std::uint64_t bytes = 0;
    // Whether the reading stopped at kMostReadOperators, kMostReadBytes or kMostReadForms: the
    // nesting is not known.
    bool cut = false;
    // Whether the page's own content reads past kMostReadBytes.
    bool pageContentCut = false;
    // The forms whose streams decode past the bound (detail::decodesPastTheBound), by object
    // number: not read, and not run.
    std::unordered_set<int> formsPastTheBound;
};

// The most operators and forms read (a page beyond them is taken to nest as deep as any).
constexpr std::uint64_t kMostReadOperators = std::uint64_t(1) << 26;
// A page's content can decode to any length (a string or an inline image without its end, a
// stream used again and again): past this much, reading it for its operators stops.
constexpr std::uint64_t kMostReadBytes = std::uint64_t(1) << 29;
constexpr int kMostReadForms = 10000;

// Skips the data of an inline image, up to the "EI" that ends it; `next` reads a byte.
template <class Next>
void skipInlineImage(fz_context* ctx, fz_stream* stm, Next& next) {
    int before = ' ', last = ' ';
    for (int c = next(); c != EOF; c = next()) {
        if (before <= ' ' && last == 'E' && c == 'I') {
            const int after = fz_peek_byte(ctx, stm);
            if (after == EOF || after <= ' ') return;
        }
        before = last;
        last = c;
    }
}

bool isContentWhite(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Counts the operators of one content stream into `work`, and the deepest nesting of its q. Only
// operators are told apart: strings, names, numbers, arrays and dictionaries are skipped byte by
// byte, whatever their length (up to kMostReadBytes in all), so that the reading holds nothing
// (MuPDF may throw: the caller catches).
void countStream(fz_context* ctx, fz_stream* stm, ContentWork* work) {
    std::uint64_t depth = 0, deepest = 0;
    char first = 0, second = 0;  // the first bytes of the token being read
    int length = 0;              // its length; 0: between tokens
    bool operand = false;        // a name or a number
    // Each byte read counts against kMostReadBytes; past it the stream reads as ended.
    auto next = [&]() -> int {
        if (work->bytes >= kMostReadBytes) {
            work->cut = true;
            return EOF;
        }
        ++work->bytes;
        return fz_read_byte(ctx, stm);
    };
    auto endToken = [&] {
        if (length == 0) return;
        const bool isOperator = !operand;
        const int was = length;
        length = 0;
        operand = false;
        if (!isOperator) return;
        ++work->operators;
        if (was == 1 && first == 'q') deepest = std::max(deepest, ++depth);
        else if (was == 1 && first == 'Q') depth -= depth > 0;
        else if (was == 2 && first == 'I' && second == 'D') skipInlineImage(ctx, stm, next);
    };
    for (int c = next(); c != EOF; c = next()) {
        if (work->operators >= kMostReadOperators) {
            work->cut = true;
            break;
        }
        if (isContentWhite(c)) {
            endToken();
        } else if (c == '%') {
            endToken();
            while (c != EOF && c != '\n' && c != '\r') c = next();
        } else if (c == '(') {
            endToken();
            for (int open = 1; open > 0 && (c = next()) != EOF;) {
                if (c == '\\') next();
                else open += c == '(' ? 1 : c == ')' ? -1 : 0;
            }
        } else if (c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == ')') {
            endToken();
            if (c == '<' && fz_peek_byte(ctx, stm) == '<') {
                next();  // a dictionary
            } else if (c == '<') {       // a hexadecimal string
                while ((c = next()) != EOF && c != '>') {
                }
            }
        } else if (c == '/') {
            endToken();
            operand = true;
            length = 1;
        } else {
            if (length == 0) {
                operand = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                first = static_cast<char>(c);
            } else if (length == 1) {
                second = static_cast<char>(c);
            }
            ++length;
        }
    }
    endToken();
    work->nesting += deepest;
}

// What `get` answers, or `otherwise` when MuPDF throws on the way (`get` makes no object with a
// destructor).
template <typename T, typename Get>
T unlessThrown(fz_context* ctx, T otherwise, const Get& get) {
    T value;
    fz_var(value);
    value = otherwise;
    fz_try(ctx) { value = get(); }
    fz_catch(ctx) { value = otherwise; }
    return value;
}

// The object numbers of the streams a contents array names, in order.
std::vector<int> partNumbers(fz_context* ctx, pdf_obj* contents) {
    std::vector<int> numbers;
    const int n = unlessThrown(ctx, 0, [&] { return pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 0; });
    for (int i = 0; i < n; ++i) {
        pdf_obj* part = unlessThrown<pdf_obj*>(ctx, nullptr, [&] { return pdf_array_get(ctx, contents, i); });
        if (unlessThrown(ctx, false, [&] { return pdf_is_stream(ctx, part) != 0; })) numbers.push_back(pdf_to_num(ctx, part));
    }
    return numbers;
}

// The object numbers of a page's content streams: its one stream, or the parts of its array.
std::vector<int> contentNumbers(fz_context* ctx, pdf_obj* page) {
    pdf_obj* contents =
        unlessThrown<pdf_obj*>(ctx, nullptr, [&] { return pdf_dict_get(ctx, page, PDF_NAME(Contents)); });
    if (unlessThrown(ctx, false, [&] { return pdf_is_stream(ctx, contents) != 0; })) return {pdf_to_num(ctx, contents)};
    return partNumbers(ctx, contents);
}

// The page's contents (one stream, or an array of parts read one after another) or a form's. Each
// stream is checked for a /Length that misses its keyword first (the parts as they are reached):
// the drawing then reads the bytes the page's text is read from.
void countStreamObject(detail::PDFSession& session, pdf_obj* contents, bool isPage, ContentWork* work) {
    fz_context* ctx = session.ctx;
    // The page's contents are read as the interpreter of the other outputs reads them, a part at a
    // time and none that decodes past the bound; a form past the bound is not read at all.
    std::vector<int> numbers;
    if (isPage) {
        numbers = unlessThrown(ctx, false, [&] { return pdf_is_array(ctx, contents) != 0; })
                      ? partNumbers(ctx, contents)
                      : std::vector<int>{pdf_to_num(ctx, contents)};
    } else if (unlessThrown(ctx, false, [&] { return pdf_is_stream(ctx, contents) != 0; })) {
        const int num = pdf_to_num(ctx, contents);
        if (detail::decodesPastTheBound(session, num)) {
            work->formsPastTheBound.insert(num);
            return;
        }
    }
    fz_stream* stm;
    fz_var(stm);
    stm = nullptr;
    fz_try(ctx) {
        stm = isPage ? detail::openContentParts(session, std::move(numbers)) : pdf_open_stream(ctx, contents);
        countStream(ctx, stm, work);
    }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) {}  // what was read until then counts
    if (isPage && work->bytes >= kMostReadBytes) work->pageContentCut = true;
}

pdf_obj* entryOf(fz_context* ctx, pdf_obj* dict, pdf_obj* key) {
    return unlessThrown<pdf_obj*>(ctx, nullptr, [&] { return pdf_dict_get(ctx, dict, key); });
}

// The forms of a resource dictionary not seen yet, appended to `pending`.
void collectForms(fz_context* ctx, pdf_obj* resources, std::vector<pdf_obj*>& pending, std::unordered_set<int>& seen,
                  ContentWork& work) {
    pdf_obj* xobjects = entryOf(ctx, resources, PDF_NAME(XObject));
    const int n = unlessThrown(ctx, 0, [&] { return pdf_dict_len(ctx, xobjects); });
    for (int i = 0; i < n; ++i) {
        pdf_obj* xobject = unlessThrown<pdf_obj*>(ctx, nullptr, [&] { return pdf_dict_get_val(ctx, xobjects, i); });
        const bool isForm = unlessThrown(ctx, false, [&] {
            return pdf_is_stream(ctx, xobject) &&
                   pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form));
        });
        if (!isForm || seen.count(pdf_to_num(ctx, xobject))) continue;
        if (seen.size() >= static_cast<size_t>(kMostReadForms)) {
            work.cut = true;
            return;
        }
        seen.insert(pdf_to_num(ctx, xobject));
        pending.push_back(xobject);
    }
}

ContentWork contentWork(detail::PDFSession& session, pdf_page* page) {
    fz_context* ctx = session.ctx;
    ContentWork work;
    countStreamObject(session, entryOf(ctx, page->obj, PDF_NAME(Contents)), true, &work);
    std::vector<pdf_obj*> pending;
    std::unordered_set<int> seen;
    // The page's resources are inherited from the page tree where the page has none.
    collectForms(ctx, unlessThrown<pdf_obj*>(ctx, nullptr, [&] { return pdf_page_resources(ctx, page); }), pending,
                 seen, work);
    while (!pending.empty()) {
        pdf_obj* form = pending.back();
        pending.pop_back();
        countStreamObject(session, form, false, &work);
        collectForms(ctx, entryOf(ctx, form, PDF_NAME(Resources)), pending, seen, work);
    }
    return work;
}

// ---- Contents of many parts ----
//
// MuPDF opens every part of a page's contents array at once, each with its own buffers and decoder
// (some 13 KB): a page that names one small stream 400,000 times took gigabytes, and under a bound
// on memory the parts it could not open were left out without a word. A page of more than
// kMostPartsAtOnce parts is drawn from one stream of its parts read one after another (each opened
// when the reading reaches it), compressed as it is read: up to kMostReadBytes of content, and up to
// kMostJoinedBytes of it compressed (content that does not compress: a part of noise named a
// thousand times over); what lies past them is left out, and said. When the parts cannot be joined
// (memory), the page is not drawn, and says why: MuPDF would open every part at once.

constexpr size_t kMostPartsAtOnce = 1024;
constexpr size_t kMostJoinedBytes = size_t(64) << 20;

// Deflates `size` bytes (and, with `finish`, what zlib still holds) onto the end of `into`. Throws
// as MuPDF does.
void deflateOnto(fz_context* ctx, z_stream& z, fz_buffer* into, const unsigned char* data, size_t size, bool finish) {
    constexpr size_t kRoom = 1 << 16;
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
        if (into->cap - into->len < kRoom)
            fz_resize_buffer(ctx, into, std::max(into->cap + into->cap / 2, into->len + kRoom));
        z.next_out = into->data + into->len;
        z.avail_out = static_cast<uInt>(kRoom);
        const int status = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        into->len += kRoom - z.avail_out;
        if (status == Z_STREAM_END) return;
        if (status != Z_OK && status != Z_BUF_ERROR) fz_throw(ctx, FZ_ERROR_GENERIC, "zlib could not compress");
        if (!finish && z.avail_in == 0 && z.avail_out > 0) return;
    }
}

// The joined contents of a page of many parts, added to the document as a stream of its own.
struct JoinedContents {
    pdf_obj* stream = nullptr;  // null for a page of fewer parts, or when `failed` says why
    size_t parts = 0;
    std::string failed;  // why they could not be joined
    bool cut = false;            // past kMostReadBytes of content
    bool cutCompressed = false;  // past kMostJoinedBytes compressed
};

// The page's contents joined when they are of many parts, or `needed` anyway (a part past the bound
// of a stream, content read past kMostReadBytes: MuPDF reads them whole).
JoinedContents joinedContents(detail::PDFSession& session, pdf_page* page, bool needed) {
    fz_context* ctx = session.ctx;
    pdf_document* doc = session.doc;
    JoinedContents result;
    std::vector<int> numbers = contentNumbers(ctx, page->obj);
    const size_t count = numbers.size();
    if (count == 0 || (count <= kMostPartsAtOnce && !needed)) return result;
    result.parts = count;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) {
        result.failed = "no memory to compress them";
        return result;
    }
    std::uint64_t read;
    int cut;
    fz_stream* stm;
    fz_buffer* buffer;
    pdf_obj* dict;
    pdf_obj* joined;
    fz_var(read);
    fz_var(cut);
    fz_var(stm);
    fz_var(buffer);
    fz_var(dict);
    fz_var(joined);
    read = 0;
    cut = 0;  // 1: past kMostReadBytes; 2: past kMostJoinedBytes
    stm = nullptr;
    buffer = nullptr;
    dict = nullptr;
    joined = nullptr;
    fz_try(ctx) {
        stm = detail::openContentParts(session, std::move(numbers));
        buffer = fz_new_buffer(ctx, 1 << 16);
        for (;;) {
            const size_t n = fz_available(ctx, stm, 1 << 16);
            if (n == 0) break;
            const size_t room = static_cast<size_t>(kMostReadBytes - std::min<std::uint64_t>(kMostReadBytes, read));
            deflateOnto(ctx, z, buffer, stm->rp, std::min(n, room), false);
            read += std::min(n, room);
            stm->rp += n;
            if (n > room) {
                cut = 1;
                break;
            }
            if (buffer->len > kMostJoinedBytes) {
                cut = 2;
                break;
            }
        }
        deflateOnto(ctx, z, buffer, nullptr, 0, true);
        // The document holds the buffer itself: without the room it grew by.
        fz_trim_buffer(ctx, buffer);
        dict = pdf_new_dict(ctx, doc, 1);
        pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        joined = pdf_add_stream(ctx, doc, buffer, dict, 1);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buffer);
        pdf_drop_obj(ctx, dict);
        deflateEnd(&z);
    }
    fz_catch(ctx) {
        joined = nullptr;
        result.failed = fz_caught_message(ctx);
    }
    result.stream = joined;
    result.cut = cut == 1;
    result.cutCompressed = cut == 2;
    return result;
}

// Takes the joined contents out of the document again.
void dropJoinedContents(fz_context* ctx, pdf_document* doc, pdf_obj* joined) {
    if (!joined) return;
    fz_try(ctx) { pdf_delete_object(ctx, doc, pdf_to_num(ctx, joined)); }
    fz_catch(ctx) {}
    pdf_drop_obj(ctx, joined);
}

// ---- Graphics states nested without end ----
//
// Each q keeps a copy of the graphics state until its Q: in MuPDF's interpreter a page of millions
// of q (a few hundred bytes of content, compressed twice) takes gigabytes. As the interpreter of the
// other formats does (with the same number), a q past the most states a page keeps saves nothing,
// and the Q that matches it restores nothing; when something is drawn after such a Q (before a Q
// that restores a state saved before it), the page is noted as drawn with states not restored
// (kx::LeftOut). Only a page whose content nests that deep is run through these operators; every
// other page is drawn as MuPDF draws it.

constexpr std::uint64_t kMostSavedStates = 16384;

struct CappedStates {
    pdf_processor original{};     // the interpreter's own operators
    std::uint64_t saved = 0;      // q passed on whose Q has not come
    std::uint64_t unsaved = 0;    // q past the cap whose Q has not come
    std::uint64_t skipped = 0;    // Qs that restored nothing, with nothing drawn or restored since
    std::uint64_t lost = 0;       // such Qs after which something was drawn
};

thread_local CappedStates tCapped;

void cappedSave(fz_context* ctx, pdf_processor* proc) {
    if (tCapped.saved >= kMostSavedStates) {
        ++tCapped.unsaved;
        return;
    }
    ++tCapped.saved;
    tCapped.original.op_q(ctx, proc);
}

void cappedRestore(fz_context* ctx, pdf_processor* proc) {
    if (tCapped.unsaved > 0) {
        --tCapped.unsaved;
        ++tCapped.skipped;
        return;
    }
    // A state saved before the unsaved ones: what they changed is undone with it.
    tCapped.skipped = 0;
    if (tCapped.saved > 0) --tCapped.saved;
    tCapped.original.op_Q(ctx, proc);
}

// A drawing operator passed on, after noting that it draws in a state not restored. The Qs that
// close a stream's open q come at its end, with nothing drawn after them.
template <typename Op>
struct Drawing;
template <typename... Args>
struct Drawing<void (*)(fz_context*, pdf_processor*, Args...)> {
    template <void (*pdf_processor::*Field)(fz_context*, pdf_processor*, Args...)>
    static void call(fz_context* ctx, pdf_processor* proc, Args... args) {
        tCapped.lost += tCapped.skipped;
        tCapped.skipped = 0;
        (tCapped.original.*Field)(ctx, proc, args...);
    }
};

// A form's content is a stream of its own: its closing Qs are not the page's.
void cappedForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* resources) {
    tCapped.lost += tCapped.skipped;
    tCapped.skipped = 0;
    tCapped.original.op_Do_form(ctx, proc, name, form, resources);
    tCapped.skipped = 0;
}

#define KX_CAPPED_DRAWING(op) \
    if (proc->op) proc->op = Drawing<decltype(pdf_processor::op)>::call<&pdf_processor::op>

void capStates(pdf_processor* proc) {
    tCapped = CappedStates{};
    tCapped.original = *proc;
    if (!proc->op_q || !proc->op_Q) return;
    proc->op_q = cappedSave;
    proc->op_Q = cappedRestore;
    if (proc->op_Do_form) proc->op_Do_form = cappedForm;
    KX_CAPPED_DRAWING(op_S);
    KX_CAPPED_DRAWING(op_s);
    KX_CAPPED_DRAWING(op_F);
    KX_CAPPED_DRAWING(op_f);
    KX_CAPPED_DRAWING(op_fstar);
    KX_CAPPED_DRAWING(op_B);
    KX_CAPPED_DRAWING(op_Bstar);
    KX_CAPPED_DRAWING(op_b);
    KX_CAPPED_DRAWING(op_bstar);
    KX_CAPPED_DRAWING(op_TJ);
    KX_CAPPED_DRAWING(op_Tj);
    KX_CAPPED_DRAWING(op_squote);
    KX_CAPPED_DRAWING(op_dquote);
    KX_CAPPED_DRAWING(op_BI);
    KX_CAPPED_DRAWING(op_sh);
    KX_CAPPED_DRAWING(op_Do_image);
}

#undef KX_CAPPED_DRAWING

// The operators that keep to kMostNesting (see Nesting).

void boundedForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* resources) {
    Nesting& nesting = tNesting;
    if (nesting.depth() >= kMostNesting) {
        ++nesting.formsLeftOut;
        return;
    }
    if (nesting.pastTheBound && !nesting.pastTheBound->empty() && nesting.pastTheBound->count(pdf_to_num(ctx, form))) {
        ++nesting.usesPastTheBound;
        return;
    }
    ++nesting.forms;
    fz_try(ctx) { nesting.original.op_Do_form(ctx, proc, name, form, resources); }
    fz_always(ctx) { --tNesting.forms; }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// A soft mask's group runs where something is painted under it, a level below the paint.
void boundedSoftMask(fz_context* ctx, pdf_processor* proc, pdf_obj* mask, pdf_obj* resources, float* backdrop,
                     int luminosity) {
    Nesting& nesting = tNesting;
    if (mask && nesting.depth() + 1 > kMostNesting) {
        ++nesting.masksLeftOut;
        mask = nullptr;
    }
    nesting.original.op_gs_SMask(ctx, proc, mask, resources, backdrop, luminosity);
}

void boundNesting(pdf_processor* proc) {
    tNesting.original = *proc;
    if (proc->op_Do_form) proc->op_Do_form = boundedForm;
    if (proc->op_gs_SMask) proc->op_gs_SMask = boundedSoftMask;
}

// Starts the count for one drawing on this thread, whose forms `pastTheBound` are not run.
void resetNesting(const std::unordered_set<int>* pastTheBound) {
    tNesting = Nesting{};
    tNesting.pastTheBound = pastTheBound;
}

void noteMeshesCut(std::uint64_t meshes) {
    LeftOut::note("triangles of mesh shadings past the drawing budget of a picture", meshes);
}

// Notes on the page what lay too deep.
void noteNesting() {
    const Nesting& nesting = tNesting;
    const std::string levels = " nested deeper than the " + std::to_string(kMostNesting) + " levels a page runs";
    if (nesting.formsLeftOut) LeftOut::note("forms" + levels, nesting.formsLeftOut);
    if (nesting.masksLeftOut) LeftOut::note("soft masks" + levels, nesting.masksLeftOut);
    if (nesting.cellsLeftOut) LeftOut::note("pattern cells" + levels, nesting.cellsLeftOut);
    if (nesting.usesPastTheBound) detail::noteStreamsPastTheBound(nesting.usesPastTheBound);
}

// The page's content (or `contents` in its place, when given) run as pdf_run_page runs it (the
// page's default colour spaces, its transparency group), through an interpreter whose q and Q keep
// at most kMostSavedStates states and whose forms and soft masks nest at most kMostNesting deep;
// then its annotations and widgets as MuPDF draws them.
void runPageCapped(fz_context* ctx, pdf_page* page, pdf_obj* contents, fz_device* dev, fz_matrix ctm,
                   fz_cookie* cookie) {
    fz_default_colorspaces* defaults;
    fz_colorspace* groupSpace;
    pdf_processor* proc;
    fz_var(defaults);
    fz_var(groupSpace);
    fz_var(proc);
    defaults = nullptr;
    groupSpace = nullptr;
    proc = nullptr;
    fz_try(ctx) {
        defaults = pdf_load_default_colorspaces(ctx, page->doc, page);
        if (defaults) fz_set_default_colorspaces(ctx, dev, defaults);
        fz_rect mediabox;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &mediabox, &pageCtm);
        const fz_matrix contentCtm = fz_concat(pageCtm, ctm);
        mediabox = fz_transform_rect(mediabox, contentCtm);
        if (page->transparency) {
            pdf_obj* group = pdf_page_group(ctx, page);
            if (group) {
                if (pdf_obj* cs = pdf_dict_get(ctx, group, PDF_NAME(CS))) {
                    fz_try(ctx) { groupSpace = pdf_load_colorspace(ctx, cs); }
                    fz_catch(ctx) { groupSpace = nullptr; }
                }
            } else {
                groupSpace = fz_keep_colorspace(ctx, fz_default_output_intent(ctx, defaults));
            }
            fz_begin_group(ctx, dev, mediabox, groupSpace, 1, 0, 0, 1);
        }
        proc = pdf_new_run_processor(ctx, dev, contentCtm, "View", nullptr, defaults, cookie);
        capStates(proc);
        boundNesting(proc);
        pdf_process_contents(ctx, proc, page->doc, pdf_page_resources(ctx, page),
                             contents ? contents : pdf_page_contents(ctx, page),
                             cookie);
        pdf_close_processor(ctx, proc);
        if (page->transparency) fz_end_group(ctx, dev);
        pdf_run_page_annots(ctx, page, dev, ctm, cookie);
        pdf_run_page_widgets(ctx, page, dev, ctm, cookie);
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, proc);
        fz_drop_colorspace(ctx, groupSpace);
        fz_drop_default_colorspaces(ctx, defaults);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// ---- Display lists that grow without end ----
//
// A page drawn in bands is first recorded into a display list, which holds what the page draws:
// the work of forms drawing forms many times over would grow it without end before its time is
// up. What the list is given is counted (a call, and the bytes of its paths and glyphs), and the
// recording stops past kMostListBytes.

constexpr double kMostListBytes = double(std::size_t(1) << 30);

struct ListGuard {
    fz_device original{};
    double bytes = 0;
    fz_cookie* cookie = nullptr;
    bool full = false;
};

thread_local ListGuard tListGuard;

void countIn(double bytes) {
    tListGuard.bytes += 64 + bytes;
    if (tListGuard.bytes > kMostListBytes && !tListGuard.full) {
        tListGuard.full = true;
        if (tListGuard.cookie) std::atomic_ref<int>(tListGuard.cookie->abort).store(1, std::memory_order_relaxed);
    }
}

double bytesOf(const fz_path* path) { return path ? fz_packed_path_size(path) : 0; }

double bytesOf(const fz_text* text) {
    double bytes = 0;
    for (const fz_text_span* span = text ? text->head : nullptr; span; span = span->next)
        bytes += 64 + static_cast<double>(span->len) * sizeof(fz_text_item);
    return bytes;
}

template <typename T>
double bytesOf(const T&) {
    return 0;
}

template <typename Op>
struct Listed;
template <typename R, typename First, typename... Rest>
struct Listed<R (*)(fz_context*, fz_device*, First, Rest...)> {
    template <R (*fz_device::*Field)(fz_context*, fz_device*, First, Rest...)>
    static R call(fz_context* ctx, fz_device* dev, First first, Rest... rest) {
        countIn(bytesOf(first));
        return (tListGuard.original.*Field)(ctx, dev, first, rest...);
    }
};
template <typename R>
struct Listed<R (*)(fz_context*, fz_device*)> {
    template <R (*fz_device::*Field)(fz_context*, fz_device*)>
    static R call(fz_context* ctx, fz_device* dev) {
        countIn(0);
        return (tListGuard.original.*Field)(ctx, dev);
    }
};

#define KX_LISTED(op) \
    if (device->op) device->op = Listed<decltype(fz_device::op)>::call<&fz_device::op>

void guardList(fz_device* device, fz_cookie* cookie) {
    tListGuard = ListGuard{};
    tListGuard.original = *device;
    tListGuard.cookie = cookie;
    KX_LISTED(fill_path);
    KX_LISTED(stroke_path);
    KX_LISTED(clip_path);
    KX_LISTED(clip_stroke_path);
    KX_LISTED(fill_text);
    KX_LISTED(stroke_text);
    KX_LISTED(clip_text);
    KX_LISTED(clip_stroke_text);
    KX_LISTED(ignore_text);
    KX_LISTED(fill_shade);
    KX_LISTED(fill_image);
    KX_LISTED(fill_image_mask);
    KX_LISTED(clip_image_mask);
    KX_LISTED(pop_clip);
    KX_LISTED(begin_mask);
    KX_LISTED(end_mask);
    KX_LISTED(begin_group);
    KX_LISTED(end_group);
    KX_LISTED(begin_tile);
    KX_LISTED(end_tile);
}

#undef KX_LISTED

// ---- Drawing ----

// What MuPDF said when it gave up, kept outside its error handling.
struct Trouble {
    char message[256] = {};
    void keep(fz_context* ctx) {
        std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
    }
};

// What is left of the caller's transform once the page's own is undone: for a page drawn whole
// onto a bitmap, a scale, but for the rounding of undoing a transform in single precision (a
// translation of a ten-thousandth of a pixel, which moves the baseline of a line of text that
// falls on a half pixel by a row). Such noise is taken out: the page is drawn as the renderer draws
// it at that scale.
fz_matrix withoutRoundingNoise(fz_matrix m) {
    const double scale = std::max(std::fabs(m.a) + std::fabs(m.b), std::fabs(m.c) + std::fabs(m.d));
    const auto noise = [&](float v, double least) { return std::fabs(static_cast<double>(v)) < least; };
    if (noise(m.e, 1e-3) && noise(m.f, 1e-3)) m.e = m.f = 0;
    if (noise(m.b, 1e-6 * scale) && noise(m.c, 1e-6 * scale)) m.b = m.c = 0;
    return m;
}

// Runs the page onto `device`, with its path and tile guards, as pdf_run_page does, through the
// interpreter of runPageCapped (with `contents` standing in for the page's own, when given); false
// when MuPDF gave up.
bool runPage(fz_context* ctx, pdf_page* page, pdf_obj* contents, const std::unordered_set<int>& formsPastTheBound,
             fz_device* device, fz_matrix userToDevice, int width, int height, fz_cookie* cookie, Trouble& trouble) {
    bool ok;
    fz_var(ok);
    ok = false;
    fz_try(ctx) {
        // pdf_run_page puts the page's own transform (rotation, y flip, crop origin) first; undo
        // it so that the caller's transform acts on user space.
        fz_rect mediabox;
        fz_matrix pageTransform;
        pdf_page_transform(ctx, page, &mediabox, &pageTransform);
        const fz_matrix ctm = withoutRoundingNoise(fz_concat(fz_invert_matrix(pageTransform), userToDevice));
        followDrawnArea(device, fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        guardTiles(device);
        guardPaths(device, width, height);
        resetNesting(&formsPastTheBound);
        runPageCapped(ctx, page, contents, device, ctm, cookie);
        fz_close_device(ctx, device);
        ok = true;
    }
    fz_catch(ctx) {
        trouble.keep(ctx);
        ok = false;
    }
    releaseTileGuard();
    return ok;
}

fz_device* newDrawDevice(fz_context* ctx, fz_pixmap* pixmap) {
    return unlessThrown<fz_device*>(ctx, nullptr, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
}

// A pixmap over `pixels`, covering rows top to top + rows of the bitmap.
fz_pixmap* wrapRows(fz_context* ctx, std::uint8_t* pixels, int width, int top, int rows) {
    return unlessThrown<fz_pixmap*>(ctx, nullptr, [&] {
        return fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), fz_make_irect(0, top, width, top + rows),
                                                nullptr, 0, pixels);
    });
}

// Records the page into a new display list; nullptr when MuPDF gave up (or the list grew past its
// bound: `full`).
fz_display_list* recordPage(fz_context* ctx, pdf_page* page, pdf_obj* contents,
                            const std::unordered_set<int>& formsPastTheBound, fz_matrix userToDevice, int width,
                            int height, fz_cookie* cookie, Trouble& trouble, bool& full) {
    fz_display_list* list;
    fz_device* device;
    fz_var(list);
    fz_var(device);
    list = nullptr;
    device = nullptr;
    fz_try(ctx) {
        list = fz_new_display_list(ctx, fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        device = fz_new_list_device(ctx, list);
    }
    fz_catch(ctx) {
        trouble.keep(ctx);
        fz_drop_display_list(ctx, list);
        return nullptr;
    }
    guardList(device, cookie);
    const bool ok =
        runPage(ctx, page, contents, formsPastTheBound, device, userToDevice, width, height, cookie, trouble);
    full = tListGuard.full;
    fz_drop_device(ctx, device);
    if (ok && !full) return list;
    fz_drop_display_list(ctx, list);
    return nullptr;
}

// Draws the rows top to top + rows of the recorded page into `pixels` (white first).
bool drawBand(fz_context* ctx, fz_display_list* list, std::uint8_t* pixels, int width, int top, int rows,
              int pageHeight, fz_cookie* cookie, Trouble& trouble) {
    std::memset(pixels, 255, static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(rows));
    fz_pixmap* pixmap = wrapRows(ctx, pixels, width, top, rows);
    if (!pixmap) return false;
    fz_device* device;
    bool ok;
    fz_var(device);
    fz_var(ok);
    device = nullptr;
    ok = false;
    fz_try(ctx) {
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        guardMeshes(device, cookie, width, rows, pageHeight);
        followDrawnArea(device, fz_make_rect(0, static_cast<float>(top), static_cast<float>(width),
                                             static_cast<float>(top + rows)));
        fz_run_display_list(ctx, list, device, fz_identity,
                            fz_make_rect(0, static_cast<float>(top), static_cast<float>(width),
                                         static_cast<float>(top + rows)),
                            cookie);
        fz_close_device(ctx, device);
        ok = true;
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) {
        trouble.keep(ctx);
        ok = false;
    }
    return ok;
}

// The levels of the page tree a page's inherited attributes are sought in, as PDFObject::inheritedGet
// seeks them for the page's geometry and resources.
constexpr int kMostInheritedLevels = 64;

// MuPDF seeks a page's inherited attributes (its media and crop boxes, rotation and resources) up
// the whole /Parent chain, each level a call deeper, and gives up the page past a hundred levels:
// a page 30,000 levels down its tree, or whose chain runs in a cycle, was not drawn at all. A page
// whose chain does not end within kMostInheritedLevels is given, on itself, what the bounded walk
// finds, and where it finds nothing a value that means the same as none (an empty box, no
// rotation, no resources), so that MuPDF draws it with the geometry and resources the other
// outputs read, and never walks up.
void settleInheritedAttributes(fz_context* ctx, pdf_obj* pageObj) {
    pdf_obj* node = pageObj;
    for (int level = 0; level < kMostInheritedLevels && pdf_is_dict(ctx, node); ++level)
        node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
    if (!pdf_is_dict(ctx, node)) return;
    pdf_obj* const keys[] = {PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate), PDF_NAME(Resources)};
    for (pdf_obj* key : keys) {
        pdf_obj* found = nullptr;
        node = pageObj;
        for (int level = 0; level < kMostInheritedLevels && pdf_is_dict(ctx, node) && !found; ++level) {
            pdf_obj* v = pdf_dict_get(ctx, node, key);
            if (v && !pdf_is_null(ctx, v)) found = v;
            node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
        }
        if (found && found == pdf_dict_get(ctx, pageObj, key)) continue;
        if (found) pdf_dict_put(ctx, pageObj, key, found);
        else if (key == PDF_NAME(Rotate)) pdf_dict_put_int(ctx, pageObj, key, 0);
        else if (key == PDF_NAME(Resources)) pdf_dict_put_dict(ctx, pageObj, key, 0);
        else pdf_dict_put_array(ctx, pageObj, key, 0);
    }
}

pdf_page* loadPage(fz_context* ctx, pdf_document* doc, int index, Trouble& trouble) {
    pdf_page* page;
    fz_var(page);
    page = nullptr;
    fz_try(ctx) { settleInheritedAttributes(ctx, pdf_lookup_page_obj(ctx, doc, index)); }
    fz_catch(ctx) {}
    // Loaded by the page look-up itself: the usual entry first checks the number against the
    // declared /Count, which may say fewer pages than the tree holds (PDFDocument::pageCount).
    fz_try(ctx) { page = reinterpret_cast<pdf_page*>(pdf_load_page_imp(ctx, &doc->super, 0, index)); }
    fz_catch(ctx) {
        trouble.keep(ctx);
        page = nullptr;
    }
    return page;
}

// "1,234,567".
std::string withThousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

struct PDFPageBands::State {
    std::shared_ptr<detail::PDFSession> session;
    int index = 0;
    fz_matrix userToDevice{};
    int width = 0, height = 0;
    std::size_t bandRows = 0;
    bool whole = true;
    const std::atomic<bool>* cancel = nullptr;

    bool prepared = false;
    bool usable = false;
    pdf_page* page = nullptr;
    // The parts of a contents array of many, read one after another into one stream (or null).
    pdf_obj* joined = nullptr;
    ContentWork work;
    std::shared_ptr<Image> image;        // a bitmap drawn whole, kept for the next pass
    fz_display_list* list = nullptr;     // a page drawn in bands
    std::vector<std::uint8_t> band;
    std::string why;

    ~State() {
        if (!session || !session->ctx) return;
        dropJoinedContents(session->ctx, session->doc, joined);
        fz_drop_display_list(session->ctx, list);
        if (page) fz_drop_page(session->ctx, &page->super);
    }

    // The time the page may take: the least every page gets, and more for the operators of its
    // content and, where pixels are drawn, for its pixels (recording a page for its bands draws none).
    std::chrono::milliseconds limit(bool withPixels) const {
        const double seconds =
            (withPixels ? static_cast<double>(width) * static_cast<double>(height) * kSecondsPerPixel : 0.0) +
            std::min(static_cast<double>(work.operators) * kSecondsPerOperator, kMostSecondsForOperators);
        return pageDrawingTimeLimit() + std::chrono::milliseconds(toInt<std::int64_t>(seconds * 1000.0));
    }
    std::string tookTooLong(const DrawingWatch& watch, bool withPixels) const {
        const double seconds = static_cast<double>(watch.limit().count()) / 1e9;
        std::string said = "drawing the page took longer than the " +
                           kx::format(seconds < 10 ? "%.2f" : "%.0f", seconds) + " s allowed for its " +
                           withThousands(work.operators) + " content operators";
        if (withPixels) said += kx::format(" on %d x %d pixels", width, height);
        if (tLayers.seconds > 0) said += " and its groups and masks";
        return said;
    }
    bool fail(std::string reason) {
        why = std::move(reason);
        return false;
    }
    bool failDrawing(const DrawingWatch& watch, const Trouble& trouble, bool withPixels = true) {
        if (watch.cancelled()) return fail("the drawing was stopped: the conversion was cancelled");
        if (watch.abandoned()) return fail(tookTooLong(watch, withPixels));
        return fail(trouble.message[0] ? std::string("MuPDF could not draw the page (") + trouble.message + ")"
                                       : "MuPDF could not draw the page");
    }

    // Loads the page and reads its content once.
    bool prepare(const PDFPage& source) {
        if (prepared) return usable;
        prepared = true;
        if (!session || !session->ctx || !session->doc) return fail("the document is not open");
        switch (FunctionCheck().run(source)) {
        case FunctionCheck::Verdict::Safe:
            break;
        case FunctionCheck::Verdict::Unsafe:
            return fail("the page holds a function the renderer cannot evaluate safely");
        case FunctionCheck::Verdict::TooMany:
            return fail("the page uses more than " + withThousands(kMaxCheckedObjects) +
                        " objects: too many to make sure the renderer can evaluate its functions safely");
        }
        Trouble trouble;
        page = loadPage(session->ctx, session->doc, index, trouble);
        if (!page) return fail(std::string("MuPDF could not load the page (") + trouble.message + ")");
        work = contentWork(*session, page);
        // What follows a break in the page's content is drawn by no one: the page says it lost it.
        const std::vector<int> numbers = contentNumbers(session->ctx, page->obj);
        detail::noteBrokenContents(*session, numbers);
        // MuPDF would read a part past the bound of a stream, and content past kMostReadBytes,
        // whole: such a page is drawn from its parts as they are read here.
        const bool pastTheBound = std::any_of(numbers.begin(), numbers.end(), [&](int num) {
            return detail::decodesPastTheBound(*session, num);
        });
        JoinedContents parts = joinedContents(*session, page, pastTheBound || work.pageContentCut);
        if (!parts.failed.empty())
            return fail("the page's " + withThousands(parts.parts) +
                        " content parts could not be read one after another (" +
                        parts.failed + ")");
        joined = parts.stream;
        if (parts.cut)
            LeftOut::note("content past the " + withThousands(kMostReadBytes) +
                          " bytes a page image reads from the parts of its contents");
        if (parts.cutCompressed)
            LeftOut::note("content past the " + withThousands(kMostJoinedBytes) +
                          " bytes a page image holds, compressed, of the parts of its contents");
        usable = true;
        return true;
    }
    bool capped() const { return work.nesting > kMostSavedStates || work.cut; }

    // The whole bitmap, drawn straight into its pixels.
    std::shared_ptr<Image> drawWhole() {
        auto bitmap = std::make_shared<Image>();
        bitmap->width = width;
        bitmap->height = height;
        bitmap->format = PixelFormat::RGB8;
        bitmap->pixels.assign(bitmap->stride() * static_cast<size_t>(height), std::uint8_t(255));  // white
        fz_context* ctx = session->ctx;
        fz_pixmap* pixmap = wrapRows(ctx, bitmap->pixels.data(), width, 0, height);
        if (!pixmap) {
            fail("no bitmap could be made for the page");
            return nullptr;
        }
        fz_device* device = newDrawDevice(ctx, pixmap);
        fz_cookie cookie{};
        if (device) guardMeshes(device, &cookie, width, height, height);
        DrawingWatch watch(limit(true), cancel);
        watch.watch(&cookie);
        WatchedDrawing watched(watch);
        Trouble trouble;
        detail::SoughtOffsets sought;
        bool ok =
            device && runPage(ctx, page, joined, work.formsPastTheBound, device, userToDevice, width, height, &cookie,
                              trouble);
        detail::noteBrokenDrawnContents(session, page->obj, sought);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        noteStatesNotRestored();
        noteNesting();
        if (tMeshGuard.cut > 0) noteMeshesCut(tMeshGuard.cut);
        if (!device) {
            fail("no bitmap could be made for the page");
            return nullptr;
        }
        if (!ok || cookie.abort) {
            failDrawing(watch, trouble);
            return nullptr;
        }
        return bitmap;
    }
    void noteStatesNotRestored() {
        if (capped() && tCapped.lost > 0)
            LeftOut::note("graphics states nested past " + std::to_string(kMostSavedStates) +
                              " levels and not restored: what was drawn after them keeps their changes",
                          tCapped.lost);
        tCapped = CappedStates{};
    }
};

namespace {

// The drawing of `page` through `transform` onto a width x height bitmap, its page loaded and its
// content read.
void setUp(PDFPageBands::State& s, const PDFPage& page, const AffineTransform& transform, int width, int height) {
    s.width = width;
    s.height = height;
    s.index = page.pageNumber() - 1;
    if (page.document()) s.session = page.document()->session();
    // Our transform ends in a y-up bitmap; MuPDF's device space runs downwards.
    const fz_matrix userToBitmap = {static_cast<float>(transform.a),  static_cast<float>(transform.b),
                                    static_cast<float>(transform.c),  static_cast<float>(transform.d),
                                    static_cast<float>(transform.tx), static_cast<float>(transform.ty)};
    const fz_matrix flip = {1, 0, 0, -1, 0, static_cast<float>(height)};
    s.userToDevice = fz_concat(userToBitmap, flip);
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * 3 > std::numeric_limits<int>::max()) {
        s.prepared = true;
        s.fail(kx::format("a bitmap of %d x %d pixels cannot be drawn", width, height));
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    const std::size_t bandBytes = std::max<std::size_t>(pageBandBytes(), 1);
    s.bandRows = std::max<std::size_t>(bandBytes / stride, 1);
    s.whole = static_cast<double>(stride) * height <= 4.0 * static_cast<double>(bandBytes);
    s.prepare(page);
}

}  // namespace

PDFPageBands::PDFPageBands(const PDFPage& page, const AffineTransform& transform, int width, int height,
                           const std::atomic<bool>* cancel)
    : state_(std::make_unique<State>()) {
    // Without a cancel of its own, the drawing stops at the cancel of the work on this thread.
    state_->cancel = cancel ? cancel : Cancel::flag();
    setUp(*state_, page, transform, width, height);
}

PDFPageBands::~PDFPageBands() = default;

const std::string& PDFPageBands::why() const { return state_->why; }

bool PDFPageBands::draw(const Rows& rows) {
    State& s = *state_;
    if (!s.usable) return false;
    fz_context* ctx = s.session->ctx;
    if (s.whole) {
        if (!s.image) s.image = s.drawWhole();
        return s.image && rows(s.image->pixels.data(), s.image->stride(), s.height);
    }
    if (!s.list) {
        fz_cookie cookie{};
        DrawingWatch watch(s.limit(false), s.cancel);
        watch.watch(&cookie);
        WatchedDrawing watched(watch);
        Trouble trouble;
        bool full = false;
        detail::SoughtOffsets sought;
        s.list = recordPage(ctx, s.page, s.joined, s.work.formsPastTheBound, s.userToDevice, s.width, s.height, &cookie,
                            trouble,
                            full);
        detail::noteBrokenDrawnContents(s.session, s.page->obj, sought);
        s.noteStatesNotRestored();
        noteNesting();
        if (full)
            return s.fail(kx::format("the page draws more than a page image of %d x %d pixels can be drawn from "
                                     "(its record passed %.0f GB)",
                                     s.width, s.height, kMostListBytes / 1e9));
        if (!s.list || cookie.abort) {
            fz_drop_display_list(ctx, s.list);
            s.list = nullptr;
            return s.failDrawing(watch, trouble, false);
        }
    }
    fz_cookie cookie{};
    DrawingWatch watch(s.limit(true), s.cancel);
    watch.watch(&cookie);
    WatchedDrawing watched(watch);
    const std::size_t stride = static_cast<std::size_t>(s.width) * 3;
    std::uint64_t meshesCut = 0;
    s.band.resize(stride * std::min<std::size_t>(s.bandRows, static_cast<std::size_t>(s.height)));
    for (int top = 0; top < s.height;) {
        const int count = static_cast<int>(std::min<std::size_t>(s.bandRows, static_cast<std::size_t>(s.height - top)));
        Trouble trouble;
        const bool drawn = drawBand(ctx, s.list, s.band.data(), s.width, top, count, s.height, &cookie, trouble);
        meshesCut = std::max(meshesCut, tMeshGuard.cut);
        if (!drawn || cookie.abort) return s.failDrawing(watch, trouble);
        watch.pause();
        const bool taken = rows(s.band.data(), stride, count);
        watch.resume();
        if (!taken) return false;
        top += count;
    }
    // Each band draws the meshes up to the same point.
    if (meshesCut > 0) noteMeshesCut(meshesCut);
    return true;
}

void setPageDrawingTimeLimit(std::chrono::milliseconds limit) { gDrawingTimeLimitMs = limit.count(); }

std::chrono::milliseconds pageDrawingTimeLimit() { return std::chrono::milliseconds(gDrawingTimeLimitMs.load()); }

void setPageBandBytes(std::size_t bytes) { gBandBytes = bytes; }

std::size_t pageBandBytes() { return gBandBytes.load(); }

std::shared_ptr<Image> renderPDFPage(const PDFPage& page, const AffineTransform& transform, int width, int height) {
    if (!isBitmapSizeAllowed(width, height) || !page.document()) return nullptr;
    PDFPageBands::State s;
    s.cancel = Cancel::flag();
    setUp(s, page, transform, width, height);
    if (!s.usable) return nullptr;
    return s.drawWhole();
}

}  // namespace kx
