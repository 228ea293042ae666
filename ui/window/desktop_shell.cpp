#include "ui/window/desktop_shell.h"

#include <windows.h>

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <memory>
#include <type_traits>

#include "platform/win/wide_text.h"

namespace {

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComRef = std::unique_ptr<Interface, ComRelease>;

struct BstrFree {
    void operator()(BSTR text) const { SysFreeString(text); }
};
using OwnedBstr = std::unique_ptr<OLECHAR, BstrFree>;

template <typename Interface>
ComRef<Interface> queryInterface(IUnknown* object, REFIID id)
{
    void* found = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(id, &found))) return {};
    return ComRef<Interface>(static_cast<Interface*>(found));
}

// The shell takes its texts in UTF-16; ours are in the ANSI code page.
OwnedBstr bstrOf(const std::string& text)
{
    const std::wstring wide = wideText(text);
    return OwnedBstr(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
}

// A VARIANT that holds a number or a text. The text is borrowed: the caller
// keeps it alive and frees it.
template <typename Value>
VARIANT variantOf(Value value)
{
    VARIANT variant;
    VariantInit(&variant);
    if constexpr (std::is_same_v<Value, BSTR>) {
        V_VT(&variant) = VT_BSTR;
        V_BSTR(&variant) = value;
    } else {
        V_VT(&variant) = VT_I4;
        V_I4(&variant) = value;
    }
    return variant;
}

// The desktop's shell view, as the shell's own window list knows it.
ComRef<IShellView> desktopShellView()
{
    void* found = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, &found)))
        return {};
    const ComRef<IShellWindows> shellWindows(static_cast<IShellWindows*>(found));

    VARIANT desktopLocation = variantOf<LONG>(CSIDL_DESKTOP);
    VARIANT noRoot;
    VariantInit(&noRoot);
    long desktopWindow = 0;
    IDispatch* desktop = nullptr;
    if (shellWindows->FindWindowSW(&desktopLocation, &noRoot, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                                   &desktop) != S_OK)
        return {};
    const ComRef<IDispatch> desktopDispatch(desktop);

    const auto services = queryInterface<IServiceProvider>(desktopDispatch.get(), IID_IServiceProvider);
    if (services == nullptr) return {};
    found = nullptr;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, &found))) return {};
    const ComRef<IShellBrowser> browser(static_cast<IShellBrowser*>(found));

    IShellView* view = nullptr;
    if (FAILED(browser->QueryActiveShellView(&view))) return {};
    return ComRef<IShellView>(view);
}

// The desktop shell's Shell.Application: what it is asked to do runs in
// the shell's process, with the shell's rights.
ComRef<IShellDispatch2> desktopShellDispatch()
{
    const ComRef<IShellView> view = desktopShellView();
    if (view == nullptr) return {};
    void* found = nullptr;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, &found))) return {};
    const ComRef<IDispatch> background(static_cast<IDispatch*>(found));

    const auto folderView = queryInterface<IShellFolderViewDual>(background.get(), IID_IShellFolderViewDual);
    if (folderView == nullptr) return {};
    IDispatch* application = nullptr;
    if (FAILED(folderView->get_Application(&application))) return {};
    const ComRef<IDispatch> applicationDispatch(application);
    return queryInterface<IShellDispatch2>(applicationDispatch.get(), IID_IShellDispatch2);
}

} // namespace

DesktopShellOpen openThroughDesktopShell(const std::string& address)
{
    const ComRef<IShellDispatch2> shell = desktopShellDispatch();
    // Only a desktop without a shell window has no shell. Any other failure
    // on the way, be it Explorer restarting, a refused call or a shell that
    // runs as another account, is a failure to open: taken for an absent
    // shell, it would have this process start the browser with its rights.
    // The way through the shell is tried first all the same: Wine's desktop
    // answers it but names no shell window.
    if (shell == nullptr) return GetShellWindow() == nullptr ? DesktopShellOpen::shellAbsent : DesktopShellOpen::failed;

    const OwnedBstr file = bstrOf(address);
    const OwnedBstr verb = bstrOf("open");
    if (file == nullptr || verb == nullptr) return DesktopShellOpen::failed;
    VARIANT noParameters;
    VariantInit(&noParameters);
    VARIANT noDirectory;
    VariantInit(&noDirectory);
    // The shell reports a failed start as S_FALSE.
    const HRESULT result = shell->ShellExecute(file.get(), noParameters, noDirectory, variantOf(verb.get()),
                                               variantOf<LONG>(SW_SHOW));
    return result == S_OK ? DesktopShellOpen::opened : DesktopShellOpen::failed;
}
