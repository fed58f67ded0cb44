/*
 * Asks a running instance over the session bus to take over this start, in one blocking exchange
 * on a private libdbus connection. handOver finds the address, connects and registers, has
 * requestFor build the message, and turns the reply or the error's name into an Outcome.
 * Registration comes before the call because the bus routes messages only for registered
 * connections. The owning types at the top release the libdbus objects when a function returns
 * early.
 */
#include "HandOver.h"

#include "ApplicationPath.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const
    {
        // libdbus requires a private connection to be closed before its last reference goes.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A DBusError that frees itself.
struct Error : DBusError {
    Error() { dbus_error_init(this); }
    ~Error() { dbus_error_free(this); }
    // A copy would share the name and message pointers and free them twice.
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    std::string text() const { return std::string(name ? name : "") + ": " + (message ? message : ""); }
};

bool appendString(DBusMessageIter* iter, const char* text)
{
    // For a string, libdbus takes the address of the pointer, not the pointer itself.
    return dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

// platform_data (a{sv}): the launcher's start-up tokens, where it gave any.
bool appendPlatformData(DBusMessageIter* iter)
{
    DBusMessageIter dict;
    if (!dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dict))
        return false;
    const struct {
        const char* key;
        const char* variable;
    } tokens[] = {{"desktop-startup-id", "DESKTOP_STARTUP_ID"}, {"activation-token", "XDG_ACTIVATION_TOKEN"}};
    for (const auto& token : tokens) {
        const char* value = std::getenv(token.variable);
        // libdbus accepts only valid UTF-8 in strings, so an unusable token is left out and the
        // request still goes.
        if (!value || !*value || !dbus_validate_utf8(value, nullptr))
            continue;
        DBusMessageIter entry;
        DBusMessageIter variant;
        if (!dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
            !appendString(&entry, token.key) ||
            !dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) ||
            !appendString(&variant, value) || !dbus_message_iter_close_container(&entry, &variant) ||
            !dbus_message_iter_close_container(&dict, &entry))
            return false;
    }
    // With no token set this closes an empty dictionary, which the method's signature still needs.
    return dbus_message_iter_close_container(iter, &dict);
}

Message requestFor(const std::string& applicationId, const std::string& action)
{
    const std::string path = applicationObjectPath(applicationId);
    Message call(dbus_message_new_method_call(applicationId.c_str(), path.c_str(), ApplicationInterface,
                                              action.empty() ? "Activate" : "ActivateAction"));
    if (!call)
        return nullptr;
    // A program that is not running is started by this start, not by the bus.
    dbus_message_set_auto_start(call.get(), FALSE);
    DBusMessageIter iter;
    dbus_message_iter_init_append(call.get(), &iter);
    // ActivateAction takes (s, av, a{sv}); the array stays empty because the action has no
    // parameter. Activate takes the dictionary alone.
    if (!action.empty()) {
        DBusMessageIter parameter;
        if (!appendString(&iter, action.c_str()) ||
            !dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "v", &parameter) ||
            !dbus_message_iter_close_container(&iter, &parameter))
            return nullptr;
    }
    if (!appendPlatformData(&iter))
        return nullptr;
    return call;
}

} // namespace

std::string sessionBusAddress()
{
    // A variable that is set but empty still wins over the socket, and handOver then reports
    // NoBus.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return address;
    // libdbus would otherwise "autolaunch" a bus of its own through X.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return {};
    // With XDG_RUNTIME_DIR=/run/user/1000 and a socket there, the result is
    // unix:path=/run/user/1000/bus.
    return "unix:path=" + socket;
}

HandOverResult handOver(const std::string& applicationId, const std::string& action, int timeoutMs)
{
    const std::string address = sessionBusAddress();
    // The id is checked before requestFor uses it as bus name and object path, which libdbus
    // requires to be well formed.
    if (address.empty() || !dbus_validate_bus_name(applicationId.c_str(), nullptr))
        return {HandOverResult::NoBus, {}};

    // One Error serves all calls below: libdbus wants it unset on entry, and each failure returns
    // at once.
    Error error;
    Connection bus(dbus_connection_open_private(address.c_str(), &error));
    if (!bus)
        return {HandOverResult::NoBus, error.text()};
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    if (!dbus_bus_register(bus.get(), &error))
        return {HandOverResult::NoBus, error.text()};

    const Message call = requestFor(applicationId, action);
    if (!call)
        return {HandOverResult::Failed, "out of memory"};
    // Blocks for up to timeoutMs. An error reply or a timeout gives null and fills error; the
    // content of a good reply is not read.
    const Message reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(), timeoutMs, &error));
    if (reply)
        return {HandOverResult::Handed, {}};
    if (dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) || dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER))
        return {HandOverResult::NoneRunning, {}};
    return {HandOverResult::Failed, error.text()};
}

} // namespace platform
