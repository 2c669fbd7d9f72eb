// The filter graph manager: its filters, the chain it builds from a file to
// a renderer, and its registration as a creatable class.
#include "dshow_graph.h"

#include "com_runtime.h"
#include "dshow_filter_graph.h"
#include "file_paths.h"

#include <algorithm>

// The graph manager's class identifier, which the registrar near the end of this file hands to
// registerComClass so CoCreateInstance can build a FilterGraph.
const CLSID CLSID_FilterGraph = {0x6d3a0100, 0x41b2, 0x4c07, {0x8e, 0x5a, 0x2f, 0x91, 0x0c, 0x7d, 0x01, 0x00}};

namespace platform {

namespace {

// Counted up by each DshowThreadMark constructor and down by its destructor; dshowThreadsAlive
// reads it without a lock.
std::atomic<int> g_threadsAlive{0};

// How many filters connectThrough may insert between one output and its target input: depth 0 is
// the direct try, and at depth 3 a failing direct connection gives up without inserting more, so a
// chain holds at most three inserted filters.
constexpr int kMaxInsertedDepth = 3;

// Converts a null-terminated UTF-16 string to UTF-8, returning empty for null. A high surrogate
// followed by a low one is combined into one code point first: 0xD83D then 0xDE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600, written as four bytes. Any other unit is encoded on its own, by
// its value.
std::string toUtf8(LPCWSTR text) {
    std::string out;
    if (!text) return out;
    for (const WCHAR* p = text; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        }
        // The byte count follows the code point's range: under 0x80 one byte, under 0x800 two,
        // under 0x10000 three, else four; 0xE9, for example, becomes 0xC3 0xA9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace


// Stops the graph, then breaks every pin connection of every filter before any filter leaves the
// graph, so none is still connected by the time each is told to leave and released. Filters that
// baseOf cannot see as a CBaseFilter keep their pins as they are.
FilterGraph::~FilterGraph() {
    Stop();
    for (const Entry& entry : m_filters) {
        if (CBaseFilter* base = baseOf(entry.filter))
            for (int i = 0; i < base->GetPinCount(); ++i)
                if (CBasePin* pin = base->GetPin(i)) pin->Disconnect();
    }
    // Each filter leaves the graph and drops the reference AddFilter took.
    for (const Entry& entry : m_filters) {
        entry.filter->JoinFilterGraph(nullptr, nullptr);
        entry.filter->Release();
    }
}

// IUnknown, IFilterGraph and IGraphBuilder share the IGraphBuilder base, and both event IDs map to
// IMediaEventEx; every success adds a reference the caller owns.
HRESULT FilterGraph::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder)
        *object = static_cast<IGraphBuilder*>(this);
    else if (iid == IID_IMediaControl)
        *object = static_cast<IMediaControl*>(this);
    else if (iid == IID_IMediaEvent || iid == IID_IMediaEventEx)
        *object = static_cast<IMediaEventEx*>(this);
    else if (iid == IID_IMediaPosition)
        *object = static_cast<IMediaPosition*>(this);
    else if (iid == IID_IMediaEventSink)
        *object = static_cast<IMediaEventSink*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// ---------------------------------------------------------------- filters
std::u16string FilterGraph::uniqueName(const std::u16string& base) const {
    auto taken = [this](const std::u16string& name) {
        return std::any_of(m_filters.begin(), m_filters.end(),
                           [&](const Entry& e) { return e.name == name; });
    };
    if (!taken(base)) return base;
    // Tries base plus " 1", " 2" and so on until a free name appears: with "Filter" and "Filter 1"
    // taken, the result is "Filter 2". The suffix is ASCII, so widening each char to char16_t
    // keeps it exact.
    for (int n = 1;; ++n) {
        std::string suffix = " " + std::to_string(n);
        std::u16string name = base + std::u16string(suffix.begin(), suffix.end());
        if (!taken(name)) return name;
    }
}

// Refuses a second entry for the same filter and any change unless stopped. A null name becomes
// "Filter"; S_OK means the wanted name was free, VFW_S_DUPLICATE_NAME that a numbered one was used
// instead.
HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    if (!filter) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    for (const Entry& entry : m_filters)
        if (entry.filter == filter) return E_INVALIDARG;
    const std::u16string wanted = name ? std::u16string(name) : std::u16string(u"Filter");
    const std::u16string unique = uniqueName(wanted);
    // The graph's own reference, dropped by RemoveFilter or the destructor.
    filter->AddRef();
    m_filters.push_back(Entry{filter, unique});
    filter->JoinFilterGraph(this, unique.c_str());
    return unique == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

// Unlike the destructor, disconnects each pin from both ends so the peer in another filter drops
// the connection too. The lookup comes before the state check, so an unknown filter gives
// VFW_E_NOT_FOUND even while running.
HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    auto it = std::find_if(m_filters.begin(), m_filters.end(),
                           [filter](const Entry& e) { return e.filter == filter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    if (CBaseFilter* base = baseOf(filter))
        for (int i = 0; i < base->GetPinCount(); ++i)
            if (CBasePin* pin = base->GetPin(i)) disconnectBoth(pin);
    m_filters.erase(it);
    filter->JoinFilterGraph(nullptr, nullptr);
    filter->Release();
    return S_OK;
}

// Matches the whole name exactly and returns the filter with a new reference the caller releases.
// The out pointer is cleared before the name is checked, so a null name still leaves it null.
HRESULT FilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    if (!name) return E_POINTER;
    for (const Entry& entry : m_filters) {
        if (entry.name == name) {
            *filter = entry.filter;
            entry.filter->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

// Converts the file name to UTF-8, resolves it with resolvePath and opens it through
// FileSource::Create, then adds it under filterName, or under the file name when none is given. If
// AddFilter fails, the creation's reference is dropped again; on success the caller receives it
// and the graph holds its own.
HRESULT FilterGraph::AddSourceFilter(LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    if (!fileName) return E_POINTER;
    const std::string utf8 = toUtf8(fileName);
    FileSource* source = nullptr;
    const HRESULT hr = FileSource::Create(resolvePath(utf8.c_str()), &source);
    if (FAILED(hr)) return hr;
    const HRESULT added = AddFilter(source, filterName ? filterName : fileName);
    if (FAILED(added)) {
        source->Release();
        return added;
    }
    *filter = source;  // the reference Create gave
    return S_OK;
}

// ---------------------------------------------------------------- connections
void FilterGraph::disconnectBoth(IPin* pin) {
    // ConnectedTo returns the peer with a reference, released once the peer has let go; the pin
    // itself disconnects even when it had no peer.
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->ConnectedTo(&peer))) {
        peer->Disconnect();
        peer->Release();
    }
    pin->Disconnect();
}

// Connects exactly these two pins with the given type, inserting nothing, and only while stopped.
HRESULT FilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) {
    if (!out || !in) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    return out->Connect(in, type);
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    return pin->Disconnect();
}

// Checks both directions, then hands over to connectThrough, which may insert a splitter and a
// decoder between the pins.
HRESULT FilterGraph::Connect(IPin* out, IPin* in) {
    if (!out || !in) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    PIN_DIRECTION outDir, inDir;
    if (FAILED(out->QueryDirection(&outDir)) || FAILED(in->QueryDirection(&inDir)) ||
        outDir != PINDIR_OUTPUT || inDir != PINDIR_INPUT)
        return E_INVALIDARG;
    return connectThrough(out, in, 0);
}

// Adds `filter` under `name`, connects `out` to its input, then lets
// `onward` carry on from its output pins. Undone when anything fails.
HRESULT FilterGraph::tryInserted(CBaseFilter* filter, LPCWSTR name, IPin* out,
                                 const std::function<HRESULT(CBasePin*)>& onward) {
    filter->AddRef();  // ours while we try
    HRESULT hr = AddFilter(filter, name);
    CBasePin* input = nullptr;
    // The last input pin found is the one connected; the loop does nothing once AddFilter has
    // failed, and a filter with no input pin fails with E_FAIL.
    for (int i = 0; SUCCEEDED(hr) && i < filter->GetPinCount(); ++i)
        if (filter->GetPin(i)->Direction() == PINDIR_INPUT) input = filter->GetPin(i);
    if (SUCCEEDED(hr)) hr = input ? out->Connect(input, nullptr) : E_FAIL;
    if (SUCCEEDED(hr) && onward) hr = connectOnward(filter, onward);
    // On any failure the filter is taken out of the graph again, which also disconnects out from
    // its input, leaving out free for the next candidate.
    if (FAILED(hr)) RemoveFilter(filter);
    filter->Release();
    return hr;
}

HRESULT FilterGraph::connectOnward(CBaseFilter* filter, const std::function<HRESULT(CBasePin*)>& onward) {
    // Starts as a failure so the loop runs; it stops at the first unconnected output pin for which
    // onward succeeds, and a filter with no free output pin gives VFW_E_CANNOT_CONNECT.
    HRESULT hr = VFW_E_CANNOT_CONNECT;
    for (int i = 0; FAILED(hr) && i < filter->GetPinCount(); ++i) {
        CBasePin* pin = filter->GetPin(i);
        if (pin->Direction() == PINDIR_OUTPUT && !pin->IsConnected()) hr = onward(pin);
    }
    // Said while the splitter still holds the file: the failure undoes it.
    if (FAILED(hr))
        if (auto* splitter = dynamic_cast<StreamSplitter*>(filter)) splitter->NoStreamConnected();
    return hr;
}

HRESULT FilterGraph::connectThrough(IPin* out, IPin* in, int depth) {
    // The direct connection is tried first at every depth, so a chain grows only as far as it
    // must.
    if (SUCCEEDED(out->Connect(in, nullptr))) return S_OK;
    if (depth >= kMaxInsertedDepth) return VFW_E_CANNOT_CONNECT;
    // Each inserted filter's output pins continue towards the same in, one level deeper.
    auto onward = [this, in, depth](CBasePin* pin) { return connectThrough(pin, in, depth + 1); };
    struct Candidate {
        const char16_t* name;
        CBaseFilter* (*create)();
    };
    // Tried in this order, each try on a freshly created filter; a file source's stream output,
    // for example, can go through the AVI splitter at depth 0 and a video decoder at depth 1,
    // whose output then connects directly at depth 2.
    const Candidate candidates[] = {{u"AVI Splitter", &CreateAviSplitter},
                                    {u"Video Decoder", &CreateVideoDecoder}};
    for (const Candidate& candidate : candidates) {
        // tryInserted undoes a candidate that fails, so the next one starts from an unconnected
        // out.
        if (SUCCEEDED(tryInserted(candidate.create(), candidate.name, out, onward))) return S_OK;
    }
    return VFW_E_CANNOT_CONNECT;
}

// Renders only into a new audio renderer that ends the chain; an output already connected is
// refused after releasing the peer reference ConnectedTo gave.
HRESULT FilterGraph::Render(IPin* out) {
    if (!out) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    IPin* peer = nullptr;
    if (SUCCEEDED(out->ConnectedTo(&peer))) {
        peer->Release();
        return VFW_E_ALREADY_CONNECTED;
    }
    // Sound goes to the sound renderer; we open no video windows.
    if (SUCCEEDED(tryInserted(CreateAudioRenderer(), u"Audio Renderer", out, nullptr)))
        return S_OK;
    return VFW_E_CANNOT_RENDER;
}

namespace {

// A static instance registers the class while the program's static objects are constructed; each
// creation returns a new graph whose reference count starts at one.
struct Registrar {
    Registrar() {
        registerComClass(CLSID_FilterGraph, [] { return static_cast<IGraphBuilder*>(new FilterGraph); });
    }
};
const Registrar g_registrar;

}  // namespace

// Reports how many DshowThreadMark objects exist at this moment.
int dshowThreadsAlive() { return g_threadsAlive; }
DshowThreadMark::DshowThreadMark() { ++g_threadsAlive; }
DshowThreadMark::~DshowThreadMark() { --g_threadsAlive; }

// Only a FilterGraph can answer, with its count read under the event lock; any other IMediaEvent,
// or null, gives -1.
LONG unfreedEventParams(IMediaEvent* events) {
    auto* graph = dynamic_cast<FilterGraph*>(events);
    return graph ? graph->unfreed() : -1;
}

}  // namespace platform
