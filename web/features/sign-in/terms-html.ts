// The terms of service and the data processing agreement shown at sign-up.
// Headings carry their classes in JSX form; the terms step turns them into HTML attributes.
export const TERMS_HTML = `<h3 className="font-semibold text-zinc-900">1. Who we are</h3>
<p>Veltrano is a micro app published by TIRVO ("we", "us"). It gives booking and management agencies a revenue dashboard over the data they keep in KEVRA. These terms govern your use of the Veltrano desktop application, the account you create for it and every related service we provide (together, the "Service").</p>
<h3 className="font-semibold text-zinc-900">2. Acceptance</h3>
<p>By creating an account or using the Service you accept these terms. If you use the Service on behalf of an agency or another organisation, you confirm that you may bind it, and "you" then means that organisation as well.</p>
<h3 className="font-semibold text-zinc-900">3. Your account</h3>
<p>You sign in with your e-mail address and a one-time code that we send to it. Keep access to your mailbox secure: anyone who can read it can sign in as you. Tell us at once if you believe your account has been used without your permission.</p>
<h3 className="font-semibold text-zinc-900">4. Eligibility</h3>
<p>You must be at least 18 years old and able to enter into a binding contract. The Service is meant for professional use by agencies, artists' representatives and their staff; it is not offered to consumers.</p>
<h3 className="font-semibold text-zinc-900">5. Connected platforms</h3>
<p>The Service works with data you hold on third-party platforms. To connect one you provide an API key:</p>
<ul><li><b>KEVRA:</b> read access to the projects, events, deals, locations and related records of your agency;</li><li><b>AI services:</b> access used only for features you turn on;</li><li><b>Other platforms:</b> access limited to what the feature you use requires.</li></ul>
<p>You remain responsible for your accounts with these platforms and for following their terms.</p>
<h3 className="font-semibold text-zinc-900">6. API keys</h3>
<p>API keys are encrypted on your device before they are stored, and we never show a stored key again. You may replace or delete a key at any time on the integrations page. Revoke a key with the platform that issued it if you believe it has been exposed.</p>
<h3 className="font-semibold text-zinc-900">7. Sharing with your team</h3>
<p>You may share access to an integration you own with other users, or invite them by e-mail, choosing the data scopes and an end date. The people you share with see the figures computed from your data within the scopes you grant. You can revoke a share at any time; revocation takes effect on their next request.</p>
<h3 className="font-semibold text-zinc-900">8. Acceptable use</h3>
<p>You agree not to:</p>
<ul><li><b>Misuse:</b> interfere with the Service, probe it for weaknesses or bypass its access controls;</li><li><b>Unlawful data:</b> connect data you have no right to process;</li><li><b>Resale:</b> resell, sublicense or frame the Service without our written consent;</li><li><b>Automation:</b> access the Service by automated means other than the application we provide.</li></ul>
<h3 className="font-semibold text-zinc-900">9. AI features</h3>
<p>Where the Service offers features based on an AI chat-completions service, your use of them is also subject to the provider's <a href="https://openai.com/policies/terms-of-use">terms of use</a> and <a href="https://openai.com/policies/usage-policies">usage policies</a>. AI output can be wrong; check it before you rely on it.</p>
<h3 className="font-semibold text-zinc-900">10. Figures and accuracy</h3>
<p>Figures are computed from the records your platforms return and from currency rates we obtain from third parties. They are provided for information. We do not guarantee that they match your accounting, and they are not financial, tax or legal advice.</p>
<h3 className="font-semibold text-zinc-900">11. Updates</h3>
<p>The desktop application checks for updates and offers to install them. Updates are signed, and the application installs only releases whose signature it can verify. Some features may require the latest version.</p>
<h3 className="font-semibold text-zinc-900">12. Fees</h3>
<p>The Service is currently provided without charge to agencies invited by TIRVO. We will tell you at least 30 days in advance before any fee applies, and you may stop using the Service before that date.</p>
<h3 className="font-semibold text-zinc-900">13. Intellectual property</h3>
<p>We own the Service, its software and its design. You own your data. You grant us the limited right to process your data only as needed to provide the Service to you and to the people you share it with.</p>
<h3 className="font-semibold text-zinc-900">14. Feedback</h3>
<p>If you send us suggestions, we may use them without obligation to you.</p>
<h3 className="font-semibold text-zinc-900">15. Confidentiality</h3>
<p>Each party keeps the other's confidential information confidential and uses it only for the purpose of these terms. This does not apply to information that is public or that a party must disclose by law.</p>
<h3 className="font-semibold text-zinc-900">16. Data protection</h3>
<p>Our processing of personal data on your behalf is governed by the data processing agreement below, which forms part of these terms.</p>
<h3 className="font-semibold text-zinc-900">17. Suspension and termination</h3>
<p>You may close your account at any time. We may suspend or close an account that breaches these terms, after notice where the breach can be remedied. On closure we delete your integrations and stored keys within 30 days.</p>
<h3 className="font-semibold text-zinc-900">18. Disclaimer</h3>
<p>The Service is provided "as is" and "as available". To the extent the law allows, we exclude all implied warranties, including fitness for a particular purpose.</p>
<h3 className="font-semibold text-zinc-900">19. Limitation of liability</h3>
<p>Neither party is liable for indirect or consequential loss. Our total liability in any twelve months is limited to the greater of the fees you paid us in that period and EUR 100. Nothing limits liability that cannot be limited by law.</p>
<h3 className="font-semibold text-zinc-900">20. Changes to these terms</h3>
<p>We may change these terms. We will notify you of material changes in the application at least 14 days before they take effect. If you continue to use the Service after that date, the new terms apply.</p>
<h3 className="font-semibold text-zinc-900">21. Governing law</h3>
<p>These terms are governed by the laws of the Netherlands. The courts of Amsterdam have exclusive jurisdiction, unless mandatory law gives you the right to bring proceedings elsewhere.</p>
<h3 className="font-semibold text-zinc-900">Data Processing Agreement</h3>
<p>This data processing agreement is concluded between the customer and TIRVO and supplements the terms above.</p>
<h3 className="font-semibold text-zinc-900">Article 1. Subject matter</h3>
<p>This agreement applies where TIRVO processes personal data as a processor on behalf of the customer (the controller) in providing the Service.</p>
<h3 className="font-semibold text-zinc-900">Article 2. Nature and purpose</h3>
<p>We process contact details of users, and names, venues and financial figures contained in the customer's platform records, only to compute and display the customer's dashboard and to deliver shares and invitations.</p>
<h3 className="font-semibold text-zinc-900">Article 3. Instructions</h3>
<p>We process personal data only on the customer's documented instructions, which are these terms and the customer's use of the Service, unless the law requires otherwise.</p>
<h3 className="font-semibold text-zinc-900">Article 4. Confidentiality</h3>
<p>Everyone authorised to process the personal data is bound by confidentiality.</p>
<h3 className="font-semibold text-zinc-900">Article 5. Security</h3>
<p>We apply the technical and organisational measures of Annex 1 and review them regularly.</p>
<h3 className="font-semibold text-zinc-900">Article 6. Sub-processors</h3>
<p>The customer authorises the sub-processors of Annex 2. We will give 30 days' notice of a new sub-processor, during which the customer may object.</p>
<h3 className="font-semibold text-zinc-900">Article 7. Data subject requests</h3>
<p>We assist the customer, by appropriate measures, in answering requests of data subjects.</p>
<h3 className="font-semibold text-zinc-900">Article 8. Breaches</h3>
<p>We notify the customer without undue delay, and within 48 hours, after becoming aware of a personal data breach.</p>
<h3 className="font-semibold text-zinc-900">Article 9. Assistance</h3>
<p>We assist the customer with impact assessments and consultations with supervisory authorities where these concern the Service.</p>
<h3 className="font-semibold text-zinc-900">Article 10. International transfers</h3>
<p>Transfers outside the European Economic Area take place only under the safeguards listed in Annex 2.</p>
<h3 className="font-semibold text-zinc-900">Article 11. Audits</h3>
<p>We make available the information needed to demonstrate compliance and allow audits once a year on 30 days' notice.</p>
<h3 className="font-semibold text-zinc-900">Article 12. Deletion</h3>
<p>At the end of the Service we delete the personal data within 30 days, unless the law requires us to keep it.</p>
<h3 className="font-semibold text-zinc-900">Article 13. Liability</h3>
<p>The limitation of liability of the terms applies to this agreement.</p>
<h3 className="font-semibold text-zinc-900">Article 14. Precedence</h3>
<p>If this agreement conflicts with the terms, this agreement prevails in matters of data protection.</p>
<h3 className="font-semibold text-zinc-900">Annex 1. Technical and organisational measures</h3>
<ul><li><b>Encryption:</b> keys are encrypted with AES-256-GCM on the user's device; all traffic uses TLS 1.2 or later;</li><li><b>Access control:</b> row-level access rules limit every user to their own data and the data shared with them;</li><li><b>Minimisation:</b> platform data is read on demand and cached only on the user's device;</li><li><b>Resilience:</b> hosted infrastructure with daily backups kept for 7 days.</li></ul>
<h3 className="font-semibold text-zinc-900">Annex 2. Sub-processors</h3>
<table><thead><tr><th>Provider</th><th>Function</th><th>Location</th><th>Legal Safeguard</th></tr></thead><tbody><tr><td>Supabase Inc.</td><td>Account service, database and server functions</td><td>EU (Frankfurt)</td><td>EU hosting; Standard Contractual Clauses</td></tr><tr><td>Amazon Web Services EMEA SARL</td><td>Infrastructure of the account service</td><td>EU (Frankfurt)</td><td>EU hosting</td></tr><tr><td>KEVRA</td><td>Source of the agency records read by the Service</td><td>EU</td><td>Customer's own contract with KEVRA</td></tr><tr><td>OpenAI, L.L.C.</td><td>AI features the customer turns on</td><td>United States</td><td>Standard Contractual Clauses</td></tr><tr><td>Postmark (ActiveCampaign, LLC)</td><td>Delivery of sign-in codes and share notifications</td><td>United States</td><td>Standard Contractual Clauses</td></tr><tr><td>Cloudflare, Inc.</td><td>Delivery of application updates</td><td>Global</td><td>Standard Contractual Clauses</td></tr></tbody></table>`;
