/*
 * Builds the window record and runs the shell with it. windowOptions ties the shell's start-up,
 * page-ready, before-close and shut-down hooks to App and Controller and binds their methods as
 * page operations under the groups "main" and "controllers". main creates both objects before the
 * shell runs and keeps them alive until the process ends, as the binder requires of bound objects.
 */
#include "app.h"
#include "controllers/controller.h"
#include "frontend/page_tree.h"
#include "resources/icon.h"
#include "shell/log.h"
#include "shell/shell.h"

// The window settings of the program, with App and Controller bound in that order.
// The window tests start the shell with exactly this record.
shell::WindowOptions windowOptions(App& app, controllers::Controller& controller)
{
    // The window opens at its minimum size, 420 by 700. The shell logs at debug level, and at
    // error level in production. onStartup hands the context to Controller; until it has run,
    // OpenFileDialog fails with its "not ready" message.
    return {
        .title = "Parvelot",
        .width = 420,
        .height = 700,
        .minWidth = 420,
        .minHeight = 700,
        .maxWidth = 0,
        .maxHeight = 0,
        .disableResize = false,
        .fullscreen = false,
        .frameless = false,
        .startHidden = false,
        .hideWindowOnClose = false,
        .backgroundColour = {.r = 255, .g = 255, .b = 255, .a = 255},
        .assets = parvelot::pageTree(),
        .icon = parvelot::iconTree(),
        .applicationMenu = false,
        .logLevel = shell::LogLevel::debug,
        .logLevelProduction = shell::LogLevel::error,
        .onStartup = [&controller](const shell::ContextPtr& ctx) { controller.Startup(ctx); },
        .onDomReady = [&app](const shell::ContextPtr& ctx) { app.domReady(ctx); },
        .onBeforeClose = [&app](const shell::ContextPtr& ctx) { return app.beforeClose(ctx); },
        .onShutdown = [&app](const shell::ContextPtr& ctx) { app.shutdown(ctx); },
        .windowStartState = shell::WindowStartState::normal,
        .bind =
            {
                {.group = "main", .className = "App", .operations = {shell::method("Greet", app, &App::Greet)}},
                {.group = "controllers",
                 .className = "Controller",
                 .operations =
                     {
                         shell::method("GetInternalIP", controller, &controllers::Controller::GetInternalIP),
                         shell::method("OpenFileDialog", controller, &controllers::Controller::OpenFileDialog),
                         shell::method("QuitReceive", controller, &controllers::Controller::QuitReceive),
                         shell::method("Receive", controller, &controllers::Controller::Receive),
                         shell::method("Send", controller, &controllers::Controller::Send),
                     }},
            },
        .windows = {},
        .mac =
            {
                .titleBarDefault = true,
                .hideToolbarSeparator = true,
                .appearance = "NSAppearanceNameDarkAqua",
                .webviewIsTransparent = true,
                .windowIsTranslucent = true,
                .about = {.title = "Parvelot", .message = "", .icon = parvelot::iconTree()},
            },
    };
}

#ifndef PARVELOT_NO_MAIN
int main()
{
    App app;
    // Default options: received files go to the executable's folder and log lines go to standard
    // output.
    controllers::Controller controller;
    // A start-up error is reported through fatalStartup; otherwise the process exits directly once
    // the shell returns.
    if (auto error = shell::run(windowOptions(app, controller))) shell::fatalStartup(*error);
    // Running receives and sends are cut off here, with the process.
    shell::exitProcess(0);
}
#endif
