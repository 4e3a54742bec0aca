#include "shell/gtk/file_dialog.h"

#include <vector>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

struct DialogState {
    std::function<void(Result<std::string>)> done;
};

void onResponse(GtkDialog* dialog, gint response, gpointer data)
{
    auto* state = static_cast<DialogState*>(data);
    Result<std::string> result = Result<std::string>::ok({});
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (name) {
            result.value = name.get();
        } else {
            // A choice that is no local file (a remote location) cannot be sent.
            GCharPtr uri(gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog)));
            result = Result<std::string>::fail(std::string("not a local file: ") + (uri ? uri.get() : "?"));
        }
    }
    // Cancel, Escape and closing the dialog all mean "nothing chosen".
    auto done = std::move(state->done);
    gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `state` through the weak data below
    if (done) done(std::move(result));
}

}  // namespace

void showOpenFileDialog(GtkWindow* parent, const OpenDialogOptions& options,
                        std::function<void(Result<std::string>)> done)
{
    const char* title = options.title.empty() ? "Open File" : options.title.c_str();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    if (!options.defaultDirectory.empty()) gtk_file_chooser_set_current_folder(chooser, options.defaultDirectory.c_str());
    if (!options.defaultFilename.empty()) gtk_file_chooser_set_current_name(chooser, options.defaultFilename.c_str());

    std::vector<FileFilter> filters = options.filters;
    if (filters.empty()) filters.push_back({"All Files (*.*)", "*"});
    for (const FileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser sinks it
        gtk_file_filter_set_name(filter, f.displayName.c_str());
        // "*.txt;*.md" is a list of patterns.
        gchar** patterns = g_strsplit(f.pattern.c_str(), ";", -1);
        for (gchar** p = patterns; *p; ++p)
            // "*.*" means every file, as it does on Windows, also those without a dot.
            if (**p) gtk_file_filter_add_pattern(filter, g_str_equal(*p, "*.*") ? "*" : *p);
        g_strfreev(patterns);
        gtk_file_chooser_add_filter(chooser, filter);
    }

    auto* state = new DialogState{std::move(done)};
    g_object_set_data_full(G_OBJECT(dialog), "parvelot-dialog-state", state,
                           [](gpointer p) {
                               auto* s = static_cast<DialogState*>(p);
                               // Destroyed without an answer (its window went away): still answer once.
                               if (s->done) s->done(Result<std::string>::fail("the dialog was closed with its window"));
                               delete s;
                           });
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), state);
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace shell::gtk
