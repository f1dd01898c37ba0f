// The settings page's "ProPresenter" section: the switch, the address, the connection test and
// the launch and end macros.
import { useEffect, useReducer, useState } from "react";
import {
  disconnected,
  macroPickerOptions,
  portFromField,
  proPresenterConnection,
  type ProPresenterMessage,
} from "../../lib/proPresenterConnection";
import { listProPresenterMacros, runProPresenterMacro } from "../../lib/propresenter";
import { cn } from "../../lib/utils";
import { useSettings } from "../../stores/settingsStore";
import { fieldClass, outlineButton } from "../programmes/buttonStyles";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsRow } from "./SettingsRow";
import { SettingsSection } from "./SettingsSection";

function MessageLine({ message }: { message: ProPresenterMessage | null }) {
  if (message === null) return null;
  return (
    <p
      role={message.error ? "alert" : "status"}
      className={cn("text-sm", message.error ? "text-destructive" : "text-emerald-600")}
    >
      {message.text}
    </p>
  );
}

function MacroPicker({
  label,
  value,
  options,
  disabled,
  onChange,
}: {
  label: string;
  value: string;
  options: { value: string; label: string }[];
  disabled: boolean;
  onChange: (macroId: string) => void;
}) {
  return (
    <SettingsRow label={label}>
      <select
        aria-label={label}
        className={fieldClass}
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </SettingsRow>
  );
}

export function ProPresenterSection() {
  const { settings, actions } = useSettings();
  const [connection, dispatch] = useReducer(proPresenterConnection, disconnected);
  const [portText, setPortText] = useState(String(settings.proPresenterPort));
  const enabled = settings.proPresenterEnabled;
  const host = settings.proPresenterHost;
  const port = settings.proPresenterPort;
  const launchMacroId = settings.proPresenterLaunchMacroId;

  // Another address is another ProPresenter: what the last test found says nothing of it.
  useEffect(() => dispatch({ type: "reset" }), [enabled, host, port]);
  // The stored port changed elsewhere (another window, a restore): show it.
  useEffect(() => {
    setPortText((text) => (portFromField(text) === port ? text : String(port)));
  }, [port]);

  async function testConnection() {
    dispatch({ type: "connecting" });
    try {
      dispatch({ type: "connected", macros: await listProPresenterMacros() });
    } catch (reason) {
      dispatch({ type: "connection-failed", reason });
    }
  }

  async function testLaunchMacro() {
    dispatch({ type: "macro-testing" });
    try {
      await runProPresenterMacro(launchMacroId);
      dispatch({ type: "macro-triggered" });
    } catch (reason) {
      dispatch({ type: "macro-failed", reason });
    }
  }

  return (
    <SettingsSection
      title="ProPresenter"
      hint="Optional local integration. Koravent timing continues if ProPresenter is closed or disconnected."
    >
      <SettingsRow label="Integration">
        <SettingsChoice
          label="Integration"
          options={[
            { value: false, label: "Off" },
            { value: true, label: "On" },
          ]}
          value={enabled}
          onChoose={(value) => actions.update({ proPresenterEnabled: value })}
        />
      </SettingsRow>
      {enabled && (
        <>
          <div className="grid gap-4 sm:grid-cols-2">
            <SettingsRow label="ProPresenter computer">
              <input
                aria-label="ProPresenter computer"
                className={fieldClass}
                placeholder="127.0.0.1 or local IP"
                value={host}
                onChange={(event) => actions.update({ proPresenterHost: event.target.value })}
              />
            </SettingsRow>
            <SettingsRow label="API port">
              <input
                aria-label="API port"
                type="number"
                min={1}
                max={65535}
                className={fieldClass}
                value={portText}
                onChange={(event) => {
                  setPortText(event.target.value);
                  actions.update({
                    proPresenterPort: portFromField(event.target.value),
                  });
                }}
              />
            </SettingsRow>
          </div>
          <div className="space-y-2">
            <button
              type="button"
              className={outlineButton}
              disabled={connection.connecting}
              onClick={() => void testConnection()}
            >
              {connection.connecting ? "Connecting…" : "Test connection"}
            </button>
            <MessageLine message={connection.connectionMessage} />
            <p className="text-xs text-muted-foreground">
              In ProPresenter, enable the API in Settings → Network and enter the displayed port
              here. Use 127.0.0.1 when both applications run on the same computer.
            </p>
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <MacroPicker
              label="When programme launches"
              value={launchMacroId}
              options={macroPickerOptions(connection.macros, launchMacroId)}
              disabled={!connection.connected}
              onChange={(id) => actions.update({ proPresenterLaunchMacroId: id })}
            />
            <MacroPicker
              label="When programme ends"
              value={settings.proPresenterEndMacroId}
              options={macroPickerOptions(connection.macros, settings.proPresenterEndMacroId)}
              disabled={!connection.connected}
              onChange={(id) => actions.update({ proPresenterEndMacroId: id })}
            />
          </div>
          {!connection.connected && (
            <p className="text-sm text-muted-foreground">
              Connect to ProPresenter before choosing macros.
            </p>
          )}
          {connection.connected && connection.macros.length > 0 && (
            <div className="space-y-2">
              <button
                type="button"
                className={outlineButton}
                disabled={launchMacroId === ""}
                onClick={() => void testLaunchMacro()}
              >
                Test launch macro
              </button>
              <MessageLine message={connection.macroMessage} />
            </div>
          )}
        </>
      )}
    </SettingsSection>
  );
}
