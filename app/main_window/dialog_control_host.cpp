#include "app/main_window/dialog_control_host.h"

#include "platform/com/activation.h"
#include "platform/com/cpp/object.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"
#include "platform/bridge/twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(DialogControlHost) }; // the translator's context of this file's texts
} // namespace

namespace vostrel {

namespace {

// Form1's design data for `cm`: its place in twips and its saved data, which holds the extent only
// (661 by 635 HIMETRIC, that is 375 by 360 twips) and no property value.
constexpr int cmLeft = 3480;
constexpr int cmTop = 360;
constexpr int cmExtentWidthHimetric = 661;
constexpr int cmExtentHeightHimetric = 635;
constexpr const char* cmSavedProperties = "";

QString describe(HRESULT hr) {
    char* text = ComDescribeError(hr);
    const QString out = text ? QString::fromUtf8(text) : Texts::tr("out of memory");
    CoTaskMemFree(text);
    return out;
}

} // namespace

// The host's side of the placement: the window the control lives in, its size in twips, and the
// notification that a saved property changed (the form's saved data is never rewritten at run time, so
// there is nothing to mark).
class DialogControlSite final : public com::Object<DialogControlSite, IControlSite> {
public:
    explicit DialogControlSite(QWidget* surface) : m_surface(surface) {}

    HRESULT GetWindow(void** window) {
        if (!window)
            return E_POINTER;
        *window = m_surface.data();
        return S_OK;
    }
    HRESULT OnPropertyChanged(const OLECHAR*) { return S_OK; }
    HRESULT GetExtent(LONG* width, LONG* height) {
        if (!width || !height)
            return E_POINTER;
        *width = m_width;
        *height = m_height;
        return S_OK;
    }
    HRESULT SetExtent(LONG width, LONG height) {
        m_width = width;
        m_height = height;
        if (m_surface)
            m_surface->resize(platform::twipsToPixels(width), platform::twipsToPixels(height));
        return S_OK;
    }

private:
    ~DialogControlSite() override = default;

    QPointer<QWidget> m_surface;
    LONG m_width = platform::himetricToTwips(cmExtentWidthHimetric);
    LONG m_height = platform::himetricToTwips(cmExtentHeightHimetric);
};

namespace {

// The first of `candidates` (relative to the program's folder) that exists, the first one otherwise.
QString firstExisting(std::initializer_list<const char*> candidates) {
    const QDir appDir(QCoreApplication::applicationDirPath());
    for (const char* candidate : candidates) {
        const QString path = QDir::cleanPath(appDir.filePath(QString::fromUtf8(candidate)));
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir::cleanPath(appDir.filePath(QString::fromUtf8(*candidates.begin())));
}

// A built tree keeps the tool and the library beside the program; an installed one has the tool in the
// program's folder under its installed name and the library in the private library folder.
QString registrationTool() {
    return firstExisting({"regctl", "vostrel-register-control"});
}

QString installedControlLibrary() {
    return firstExisting({"Pendlow.so", VOSTREL_BIN_TO_PRIVATE_LIBDIR "/Pendlow.so"});
}

} // namespace

DialogControlHost::DialogControlHost(QWidget* form) : m_surface(new QWidget(form)) {
    m_surface->setObjectName(QStringLiteral("cm"));
    m_surface->setAccessibleName(QStringLiteral("cm"));
    m_surface->setGeometry(platform::twipsRect(cmLeft, cmTop,
                                               platform::himetricToTwips(cmExtentWidthHimetric),
                                               platform::himetricToTwips(cmExtentHeightHimetric)));
    m_site = com::make<DialogControlSite>(m_surface.data());
    create();
    // Visible at run time, as the control's misc status says (it lacks "invisible at run time").
    m_surface->setVisible(m_dispatch.get() != nullptr);
}

void DialogControlHost::create() {
    const QString howToRegister =
        Texts::tr("Register it with:\n%1 %2").arg(registrationTool(), installedControlLibrary());
    auto fail = [&](const QString& what, HRESULT hr) {
        m_missing = Texts::tr("The dialog component \"%1\" is missing: %2 (%3)\n%4")
                        .arg(QString::fromUtf16(progId), what, describe(hr), howToRegister);
        if (m_control)
            m_control->lpVtbl->SetSite(m_control.get(), nullptr);
        m_control.reset();
        m_dispatch.reset();
    };

    HRESULT hr = ComCreateInstanceFromProgID(progId, &IID_IDispatch, m_dispatch.putVoid());
    if (FAILED(hr))
        return fail(Texts::tr("it cannot be created"), hr);
    m_control = m_dispatch.query<IControl>();
    if (!m_control)
        return fail(Texts::tr("it is not a control"), E_NOINTERFACE);
    com::Ptr<IPropertyBag> saved;
    if (FAILED(hr = ComLoadPropertyBag(cmSavedProperties, 0, saved.put())))
        return fail(Texts::tr("its saved data cannot be read"), hr);
    // The site first, then Initialize, then ReadProperties, since the window holds saved data for it.
    if (FAILED(hr = m_control->lpVtbl->SetSite(m_control.get(), m_site->as<IControlSite>())) ||
        FAILED(hr = m_control->lpVtbl->Initialize(m_control.get())) ||
        FAILED(hr = m_control->lpVtbl->ReadProperties(m_control.get(), saved.get())))
        return fail(Texts::tr("it cannot be loaded"), hr);
}

DialogControlHost::~DialogControlHost() {
    // Breaks the cycle between the control and its site before the last reference goes.
    if (m_control)
        m_control->lpVtbl->SetSite(m_control.get(), nullptr);
}

} // namespace vostrel
