#pragma once

#include <QString>
#include <QUrl>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Desktop.h"

namespace tavorix::fakes {

// A desktop whose user answers from prepared lists and whose services only take notes. An
// unprepared file request is cancelled; an unprepared question is dismissed.
class FakeDesktop : public Desktop {
public:
    struct State {
        std::deque<std::optional<QString>> files;  // the answers to file requests, in turn
        std::deque<std::optional<int>> answers;    // the buttons chosen, in turn
        std::map<QString, QString> applications;   // desktop entry → its file
        std::vector<FileRequest> fileRequests;
        std::vector<Question> questions;
        std::vector<std::pair<QString, QString>> alerts;
        std::vector<QString> revealed;
        std::vector<QUrl> links;
        std::vector<QString> launched;
    };

    explicit FakeDesktop(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::optional<QString> chooseFile(const FileRequest& request) override {
        state_->fileRequests.push_back(request);
        return take(state_->files);
    }
    std::optional<int> ask(const Question& question) override {
        state_->questions.push_back(question);
        return take(state_->answers);
    }
    void alert(const QString& message, const QString& details) override {
        state_->alerts.emplace_back(message, details);
    }
    void reveal(const QString& path) override { state_->revealed.push_back(path); }
    void openLink(const QUrl& url) override { state_->links.push_back(url); }
    void launch(const QString& desktopEntryFile) override {
        state_->launched.push_back(desktopEntryFile);
    }
    std::optional<QString> findApplication(const QString& desktopEntry) override {
        const auto found = state_->applications.find(desktopEntry);
        if (found == state_->applications.end())
            return std::nullopt;
        return found->second;
    }

private:
    template <class T>
    static std::optional<T> take(std::deque<std::optional<T>>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::shared_ptr<State> state_;
};

}  // namespace tavorix::fakes
