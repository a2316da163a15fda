// The sessions, strays and AI workspace group of the App model: stray processes, findings
// by project, agent sessions and the session review. QML reads it as App.sessions. Main
// thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "core/scan/stray_processes.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/project_groups.h"
#include "core/sessions/session_record.h"

namespace quillbay {

// Holds the results that the sessions work reads on the pool, and the state of the review window.
// QML gets showSessionReview as its one property; the other fields are reached through the C++
// getters. The getters return references into the fields, so code that hands a value to another
// thread must copy it first.
class SessionsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(bool showSessionReview READ showSessionReview WRITE setShowSessionReview NOTIFY
                 showSessionReviewChanged)

 public:
  using QObject::QObject;
  // The reference follows the field: after the next setter call it shows the new list, and
  // iterators taken before that are no longer valid.
  const std::vector<StrayProcess>& strays() const { return strays_; }
  void setStrays(std::vector<StrayProcess> value);
  const std::optional<std::string>& strayMessage() const { return strayMessage_; }
  const std::vector<ProjectGroup>& aiProjects() const { return aiProjects_; }
  const std::vector<SessionRecord>& sessions() const { return sessions_; }
  const std::vector<SessionRecord::Proc>& liveProcesses() const { return liveProcesses_; }
  const ProjectAttribution::Index& projectIndex() const { return projectIndex_; }
  void setProjectIndex(ProjectAttribution::Index value);  // notifies on every assignment
  bool showSessionReview() const { return showSessionReview_; }
  void setShowSessionReview(bool value);
  const std::optional<std::string>& sessionReviewFocus() const { return sessionReviewFocus_; }
  void setSessionReviewFocus(std::optional<std::string> value);

 signals:
  // The signals carry no value; a listener reads the getter.
  void straysChanged();
  void strayMessageChanged();
  void aiProjectsChanged();
  // A sessions refresh writes the sessions, then the index, then the live processes. A directly
  // connected handler of this signal therefore still sees the previous index and live processes.
  void sessionsChanged();
  void liveProcessesChanged();
  void projectIndexChanged();
  void showSessionReviewChanged();
  void sessionReviewFocusChanged();

 public:
  // Written by the sessions work.
  void setStraysAlways(std::vector<StrayProcess> value);
  void setStrayMessage(std::optional<std::string> value);
  void setAiProjects(std::vector<ProjectGroup> value);
  void setSessions(std::vector<SessionRecord> value);
  void setLiveProcesses(std::vector<SessionRecord::Proc> value);

 private:
  std::vector<StrayProcess> strays_;
  // Empty until a quit has been answered; a refresh of the strays leaves it in place.
  std::optional<std::string> strayMessage_;
  std::vector<ProjectGroup> aiProjects_;
  std::vector<SessionRecord> sessions_;
  std::vector<SessionRecord::Proc> liveProcesses_;
  ProjectAttribution::Index projectIndex_;
  bool showSessionReview_ = false;
  std::optional<std::string> sessionReviewFocus_;
};

}  // namespace quillbay
