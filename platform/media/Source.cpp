/*
 * Runs each output pin of a push source on a worker thread driven by commands. CAMThread passes
 * one command at a time: CallWorker stores it, signals m_eventSend and blocks until the thread
 * calls Reply. CSourceStream starts its thread in Active (Create, CMD_INIT, then CMD_PAUSE), which
 * puts the thread into a loop that fills and delivers samples until it sees CMD_STOP. Inactive
 * decommits, stops, exits and joins the thread. CSource holds the pins, which add and remove
 * themselves.
 */
#include "Source.h"

#include <algorithm>
#include <chrono>

namespace media {

using namespace com;

// ---- CAMThread ---------------------------------------------------------------------------

CAMThread::CAMThread() = default;

CAMThread::~CAMThread() { Close(); }

bool CAMThread::Create()
{
    // Only one thread per object; Create fails while one is still joinable.
    if (m_thread.joinable())
        return false;
    // Clears both events so the new thread cannot see a command or reply left over from an earlier
    // thread.
    m_eventSend.Reset();
    m_eventComplete.Reset();
    // std::thread throws when no thread can be started; that becomes false.
    try {
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (...) {
        return false;
    }
    return true;
}

DWORD CAMThread::CallWorker(DWORD param)
{
    // With no thread, nothing would ever Reply, so the wait would never end.
    if (!ThreadExists())
        return DWORD(E_FAIL);
    // Serializes callers: m_param and m_returnValue hold one command and one reply at a time.
    std::lock_guard lock(m_accessLock);
    m_param = param;
    m_eventSend.Set();
    m_eventComplete.Wait();
    return m_returnValue;
}

void CAMThread::Close()
{
    if (m_thread.joinable()) {
        // A thread cannot join itself, so Close called from the worker detaches it instead.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

DWORD CAMThread::GetRequest()
{
    m_eventSend.Wait();
    return m_param;
}

// Peeks without consuming: the command stays signalled until Reply resets m_eventSend.
bool CAMThread::CheckRequest(DWORD* param)
{
    if (!m_eventSend.IsSet())
        return false;
    if (param)
        *param = m_param;
    return true;
}

void CAMThread::Reply(DWORD result)
{
    m_returnValue = result;
    // m_eventSend is reset before the caller is woken, so the reset cannot erase the caller's next
    // command.
    m_eventSend.Reset();
    m_eventComplete.Set();
}

// ---- CSource -----------------------------------------------------------------------------

CSource::CSource(const char* objectName, com::IUnknown* outer, REFCLSID clsid, HRESULT* hr)
    : CBaseFilter(objectName, outer, &m_cStateLock, clsid)
{
    if (hr)
        *hr = S_OK;
}

CSource::CSource(const char* objectName, com::IUnknown* outer, REFCLSID clsid, CCritSec* lock)
    : CBaseFilter(objectName, outer, lock, clsid)
{}

CSource::~CSource()
{
    // Each pin's destructor calls RemovePin, which shrinks m_paStreams until it is empty.
    while (!m_paStreams.empty())
        delete m_paStreams.back(); // a pin removes itself
}

int CSource::GetPinCount()
{
    CAutoLock lock(m_pLock);
    return int(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(m_pLock);
    if (n < 0 || n >= int(m_paStreams.size()))
        return nullptr;
    return m_paStreams[size_t(n)];
}

HRESULT CSource::AddPin(CSourceStream* pin)
{
    CAutoLock lock(m_pLock);
    m_paStreams.push_back(pin);
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pin)
{
    CAutoLock lock(m_pLock);
    auto it = std::find(m_paStreams.begin(), m_paStreams.end(), pin);
    if (it == m_paStreams.end())
        return S_FALSE;
    m_paStreams.erase(it);
    return S_OK;
}

int CSource::FindPinNumber(IPin* pin)
{
    CAutoLock lock(m_pLock);
    for (size_t i = 0; i < m_paStreams.size(); ++i)
        if (static_cast<IPin*>(m_paStreams[i]) == pin)
            return int(i);
    return -1;
}

// ---- CSourceStream -----------------------------------------------------------------------

CSourceStream::CSourceStream(const char* objectName, HRESULT* hr, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), hr, pinName), m_pFilter(filter)
{
    // The pin registers itself, and ~CSource deletes it.
    filter->AddPin(this);
    if (hr)
        *hr = S_OK;
}

CSourceStream::~CSourceStream()
{
    if (ThreadExists()) {
        StopThread();
        Exit();
        Close();
    }
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::Active()
{
    CAutoLock lock(m_pFilter->pStateLock());
    // Does nothing when the filter is already active; an unconnected pin gets no thread.
    if (m_pFilter->IsActive())
        return S_FALSE;
    if (!IsConnected())
        return S_OK;
    HRESULT h = CBaseOutputPin::Active();
    if (FAILED(h))
        return h;
    if (ThreadExists())
        return E_UNEXPECTED;
    if (!Create())
        return E_FAIL;
    // On failure the thread has already replied and returned, so Close only joins it.
    h = Init();
    if (FAILED(h)) {
        Close();
        return h;
    }
    // Streaming starts at pause, not only at run.
    return PauseThread();
}

HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected())
        return S_OK;
    // Decommit first: the thread may be waiting for one of our own buffers.
    HRESULT h = CBaseOutputPin::Inactive();
    // StopThread makes the buffer loop return, Exit ends ThreadProc and Close joins the thread.
    if (ThreadExists()) {
        StopThread();
        Exit();
        Close();
    }
    return h;
}

HRESULT CSourceStream::GetMediaType(int position, CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    // Only one type is offered: position 1 gives VFW_S_NO_MORE_ITEMS.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(mt);
}

// With no override, nothing is proposed and CheckMediaType returns E_INVALIDARG.
HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mine;
    if (FAILED(GetMediaType(0, &mine)))
        return E_INVALIDARG;
    return mine == *mt ? S_OK : E_INVALIDARG;
}

DWORD CSourceStream::ThreadProc()
{
    DWORD com;
    do {
        // Before CMD_INIT, every other command is answered with VFW_E_NOT_COMMITTED.
        com = GetRequest();
        if (com != CMD_INIT)
            Reply(DWORD(VFW_E_NOT_COMMITTED));
    } while (com != CMD_INIT);

    HRESULT h = OnThreadCreate();
    if (FAILED(h)) {
        OnThreadDestroy();
        Reply(DWORD(h));
        return 1;
    }
    Reply(S_OK);

    do {
        com = GetRequest();
        switch (com) {
        case CMD_EXIT: Reply(S_OK); break;
        case CMD_RUN:
        case CMD_PAUSE:
            Reply(S_OK);
            // The reply comes first so the caller's PauseThread or Run returns while streaming
            // goes on.
            DoBufferProcessingLoop();
            break;
        case CMD_STOP: Reply(S_OK); break;
        default: Reply(DWORD(E_NOTIMPL)); break;
        }
    } while (com != CMD_EXIT);

    OnThreadDestroy();
    return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    DWORD com;
    do {
        // Commands are checked only between samples.
        while (!CheckRequest(&com)) {
            IMediaSample* sample = nullptr;
            HRESULT h = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
            // Polls every millisecond until a command arrives.
            if (FAILED(h)) {
                // Decommitted: a stop command is on its way.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            h = FillBuffer(sample);
            if (h == S_OK) {
                h = Deliver(sample);
                sample->Release();
                // A refusal from downstream ends the loop with no end of stream and no event.
                if (h != S_OK)
                    return S_OK; // downstream refused: stop quietly
            } else if (h == S_FALSE) {
                sample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                sample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, h, 0);
                return h;
            }
        }
        // CMD_STOP gets no reply here; it stays pending, and ThreadProc's GetRequest picks it up
        // and answers it.
        if (com == CMD_RUN || com == CMD_PAUSE)
            Reply(S_OK);
        else if (com != CMD_STOP) {
            // Any other command, CMD_EXIT included, is answered with E_UNEXPECTED and streaming
            // continues.
            Reply(DWORD(E_UNEXPECTED));
        }
    } while (com != CMD_STOP);
    return S_FALSE;
}

} // namespace media
