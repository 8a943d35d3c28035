// A well-formed Qt plug-in of another interface.
#include <QObject>
#include <QtPlugin>

class TestOtherInterface
{
public:
    virtual ~TestOtherInterface() {}
    virtual int answer() = 0;
};

// Q_DECLARE_INTERFACE ties this string to the type for qobject_cast, and the plug-in's metadata
// below carries the same string, so both must keep using the one macro.
#define TestOtherInterface_iid "com.example.SomeOtherInterface/1.0"
Q_DECLARE_INTERFACE(TestOtherInterface, TestOtherInterface_iid)

class TestOtherPlugin : public QObject, public TestOtherInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TestOtherInterface_iid)
    Q_INTERFACES(TestOtherInterface)
public:
    int answer() override { return 42; }
};

#include "testotheriface.moc"
